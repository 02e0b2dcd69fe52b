/*
 * Checks the choice between software, accelerated and probing, and the recognition of software
 * renderers by name. Decide gets its settings as arguments, so the cases need neither environment
 * variables nor a window. They fix an order: the program's demand beats the renderer setting, a
 * valid renderer setting beats the alias, and the GPU flag counts when no setting decides.
 */
#include <gtest/gtest.h>

#include "platform/backend/sdl/RendererChoice.h"

namespace vaults {
namespace {

using Kind = RendererChoice::Kind;

TEST(RendererChoiceTest, SettingsBeforeTheSystem) {
    struct Case {
        bool force;
        // Null stands for a setting that is not given; the value is matched without regard to
        // case.
        const char* renderer;
        const char* alias;
        const char* libgl;
        bool gpu;
        Kind kind;
        bool warns;
    };
    // clang-format off
    const Case cases[] = {
        {false, nullptr, nullptr, nullptr, true, Kind::Probe, false},        // a GPU: look at its OpenGL
        {false, nullptr, nullptr, nullptr, false, Kind::Software, false},    // no GPU device at all
        {false, "software", nullptr, nullptr, true, Kind::Software, false},
        {false, "ACCELERATED", nullptr, nullptr, false, Kind::Accelerated, false},
        {false, "accelerated", "1", nullptr, true, Kind::Accelerated, false},  // the new name wins over the alias
        {false, nullptr, "1", nullptr, true, Kind::Software, false},
        {false, nullptr, "0", nullptr, true, Kind::Probe, false},
        {false, nullptr, nullptr, "1", true, Kind::Software, false},
        {false, nullptr, nullptr, "0", true, Kind::Probe, false},
        {false, "fast", nullptr, nullptr, true, Kind::Probe, true},          // not understood: logged, ignored
        {false, "fast", "1", nullptr, true, Kind::Software, true},
        {true, "accelerated", nullptr, nullptr, true, Kind::Software, false},  // the program's own demand
    };
    // clang-format on
    for (const Case& c : cases) {
        const RendererChoice r = RendererChoice::Decide(c.force, c.renderer, c.alias, c.libgl, c.gpu);
        // Null settings are shown as a dash, since building a std::string from a null pointer is
        // undefined.
        const std::string at = std::string(c.renderer ? c.renderer : "-") + "/" + (c.alias ? c.alias : "-") + "/" +
                               (c.libgl ? c.libgl : "-") + (c.gpu ? " gpu" : " no gpu");
        EXPECT_EQ(r.kind, c.kind) << at;
        EXPECT_EQ(!r.warning.empty(), c.warns) << at;
        // Probe is not yet a decision, so a reason is asked of the settled choices alone.
        if (r.kind != Kind::Probe) {
            EXPECT_FALSE(r.why.empty()) << at;
        }
    }
}

TEST(RendererChoiceTest, SoftwareRasterisersByName) {
    // Mesa appears in a software name here and in a hardware name below, so that word alone must
    // not decide.
    for (const char* cpu : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "Mesa swrast"})
        EXPECT_TRUE(RendererChoice::IsSoftwareRasteriser(cpu)) << cpu;
    for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce RTX 3060/PCIe/SSE2", "AMD Radeon RX 6600", ""})
        EXPECT_FALSE(RendererChoice::IsSoftwareRasteriser(gpu)) << gpu;
}

}  // namespace
}  // namespace vaults
