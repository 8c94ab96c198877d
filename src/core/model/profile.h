// Product profiles: one build serves five robot products.
#pragma once

#include "core/model/version.h"

namespace flowtile::model {

inline constexpr const char* kApplicationTitle = "Flowtile for Vantor";
// The title shows "Ver." + the project version (CMakeLists.txt).
inline constexpr const char* kVersionText = "Ver." FLOWTILE_VERSION;

enum ProductProfile : int {
    ProfilePelta = 0,
    ProfileKS5X = 1,
    ProfileNimbus = 2,
    ProfileNimbusK = 3,
    ProfileVantor = 4,
};

}  // namespace flowtile::model
