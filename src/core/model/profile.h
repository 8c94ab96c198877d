// Product profiles: one build serves five robot products.
#pragma once

namespace flowtile::model {

inline constexpr const char* kApplicationTitle = "Flowtile for Vantor";
inline constexpr const char* kVersionText = "Ver.1.1.5";

enum ProductProfile : int {
    ProfilePelta = 0,
    ProfileKS5X = 1,
    ProfileNimbus = 2,
    ProfileNimbusK = 3,
    ProfileVantor = 4,
};

}  // namespace flowtile::model
