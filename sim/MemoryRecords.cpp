#include "sim/MemoryRecords.h"

namespace sim {

int PinBase(int pin) {
    return 758 + 28 * (pin - 1);
}

int RecipeBase(int recipe) {
    // The PV2 recipes 5 and 6 lie behind the lab samples.
    if (recipe == 5) return 3504;
    if (recipe == 6) return 3696;
    return 944 + 192 * (recipe - 1);
}

int SampleBase(int recipe, int sample) {
    return 1712 + 320 * (recipe - 1) + 32 * sample;
}

void PutPin(MemoryImage& m, int pin, const PinBlock& p) {
    const int a = PinBase(pin);
    m.setByte(kConfigArea, a, p.type);
    m.setByte(kConfigArea, a + 1, p.function);
    m.setByte(kConfigArea, a + 2, p.switchMode);
    m.setByte(kConfigArea, a + 3, p.source);
    m.setF32(kConfigArea, a + 4, p.hiLimit);
    m.setF32(kConfigArea, a + 8, p.loLimit);
    m.setF32(kConfigArea, a + 12, p.deadBand);
    m.setI16(kConfigArea, a + 16, p.onDelay);
    m.setI16(kConfigArea, a + 18, p.offDelay);
    m.setI16(kConfigArea, a + 20, p.overFeedTimer);
    m.setByte(kConfigArea, a + 22, p.inFunction);
    m.setByte(kConfigArea, a + 23, p.inSwitch);
}

void PutRecipe(MemoryImage& m, int recipe, const RecipeBlock& r) {
    const int a = RecipeBase(recipe);
    std::string name = r.name.substr(0, 8);
    name.resize(8, ' ');
    m.setText(kConfigArea, a, name);
    m.setByte(kConfigArea, a + 9, r.unit);
    m.setByte(kConfigArea, a + 10, r.transferFunction);
    m.setByte(kConfigArea, a + 11, r.points);
    m.setByte(kConfigArea, a + 12, r.activeFlag);
    m.setF32(kConfigArea, a + 16, r.upperRange);
    m.setF32(kConfigArea, a + 20, r.lowerRange);
    m.setF32(kConfigArea, a + 24, r.offset);
    m.setF32(kConfigArea, a + 28, r.gain);
    for (int i = 0; i < 17; ++i) {
        m.setF32(kConfigArea, a + 32 + 8 * i, r.curve[i][0]);
        m.setF32(kConfigArea, a + 36 + 8 * i, r.curve[i][1]);
    }
}

void PutSample(MemoryImage& m, int recipe, int sample, const SampleBlock& s) {
    const int a = SampleBase(recipe, sample);
    m.setByte(kConfigArea, a, s.state);
    m.setI32(kConfigArea, a + 4, s.runTime);
    m.setI32(kConfigArea, a + 8, s.timeStamp);
    m.setF32(kConfigArea, a + 12, s.displayValue);
    m.setF32(kConfigArea, a + 20, s.labValue);
    m.setF32(kConfigArea, a + 24, s.fuValue);
}

void FillMakersMemory(MemoryImage& m) {
    constexpr int C = kConfigArea;
    constexpr int kNtu = 241;
    m.setByte(C, 524, 6);     // measurement type
    m.setByte(C, 525, 10);    // averaging cycles
    m.setF32(C, 526, 50.0f);  // LED current, percent
    m.setByte(C, 531, 128);   // PV recipe control: the first choice
    m.setByte(C, 533, 0);     // flushing off
    m.setI16(C, 534, 10);     // flushing time, s
    m.setI16(C, 536, 60);     // flushing interval, min
    m.setByte(C, 538, 0);     // second output mode
    m.setByte(C, 539, 0);     // second output variable
    m.setByte(C, 541, 0);     // second output transfer function
    m.setF32(C, 542, 1.0f);   // second loop damping, upper and lower range
    m.setF32(C, 546, 100.0f);
    m.setF32(C, 550, 0.0f);
    m.setText(C, 718, std::string("FTU\0\0\0\0\0\0", 9));
    m.setI16(C, 756, 0x0FFF);  // every unit allowed
    m.setByte(C, 914, 5);      // PV2 recipe 5 fixed
    m.setI32(C, 306, 4711);    // CPU module id
    m.setI32(C, 404, 3);       // manual revision
    m.setI16(7, 52, 2);        // remote display I/O board revision and serial number
    m.setI16(7, 56, 1234);

    PutPin(m, 1, {2, 1, 0, 0, 80.0f, 20.0f, 1.0f, 5, 5, 0, 0, 0});
    PutPin(m, 2, {1, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 1, 0});
    PutPin(m, 3, {3, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0, 0});

    for (int r = 1; r <= 6; ++r) {
        RecipeBlock recipe;
        recipe.name = "RECIPE" + std::to_string(r);
        recipe.unit = kNtu;
        recipe.activeFlag = r == 1 ? 1 : 0;
        recipe.upperRange = 100.0f * static_cast<float>(r);
        recipe.curve[1] = {100.0f, 100.0f};
        PutRecipe(m, r, recipe);
    }
    for (int r = 1; r <= 4; ++r)
        for (int k = 0; k < 10; ++k) PutSample(m, r, k, {});
    PutSample(m, 1, 0, {2, 3600, 1700000000, 12.5f, 13.0f, 12.75f});

    m.setByte(12, 182, 1);                                     // active PV recipe
    const float live[] = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f};  // AV, CV, FV, UT, PV
    for (int i = 0; i < 5; ++i) m.setF32(12, 112 + 4 * i, live[i]);
    m.setF32(12, 124, 30.0f);  // FU value
    m.setF32(1, 358, 1.0f);    // turbidity trim: factory user gain and offset
    m.setF32(1, 362, 0.0f);
}

}  // namespace sim
