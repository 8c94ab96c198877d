// Product profiles: one build serves five robot products.
#pragma once

namespace flowtile::model {

enum ProductProfile : int {
    ProfilePelta = 0,
    ProfileKS5X = 1,
    ProfileNimbus = 2,
    ProfileNimbusK = 3,
    ProfileVantor = 4,
};

}  // namespace flowtile::model
