// Product profiles: one build serves five robot products.
#pragma once

#include "core/model/version.h"

namespace flowtile::model {

// The title of the application; the product profile follows from it
// (selectProfile). One installed Flowtile serves every product: the user
// chooses the robot, and with it one of the titles below.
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

// The robots a user can choose: a short name (flowtilec --profile, the
// settings) and the application title that names it.
struct Product {
    const char* name;
    const char* title;
};
inline constexpr Product kProducts[] = {
    {"Pelta", "Flowtile for Pelta"},        {"KS5X", "Flowtile for KS5X"},
    {"Nimbus", "Flowtile for Nimbus CORE"}, {"NimbusK", "Flowtile for Nimbus CORE (K)"},
    {"Vantor", "Flowtile for Vantor"},
};

}  // namespace flowtile::model
