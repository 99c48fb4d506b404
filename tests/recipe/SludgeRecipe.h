#pragma once

#include "sim/MemoryRecords.h"

namespace recipetest {

// The recipe the recipe-window tests start from: "SLUDGE", a four-point spline in NTU.
inline sim::RecipeBlock SludgeSpline() {
    sim::RecipeBlock r;
    r.name = "SLUDGE";
    r.unit = 241;
    r.transferFunction = 5;
    r.points = 4;
    r.upperRange = 500.0f;
    r.gain = 2.0f;
    r.curve[0] = {10.0f, 0.0f};
    r.curve[1] = {20.0f, 1.0f};
    r.curve[2] = {30.0f, 3.0f};
    r.curve[3] = {40.0f, 256.0f};
    return r;
}

// A linear recipe 0..100 FTU.
inline sim::RecipeBlock LinearRecipe() {
    sim::RecipeBlock r;
    r.name = "LINEAR";
    r.unit = 240;
    r.upperRange = 100.0f;
    return r;
}

}  // namespace recipetest
