#pragma once
#include <string>
#include <string_view>

namespace vaults {

// Which SDL renderer to draw with, and why. A software OpenGL costs several times what SDL's own
// software renderer does for this 2D table, so the accelerated renderer is kept only for a GPU.
struct RendererChoice {
    enum class Kind { Software, Accelerated, Probe };  // Probe: try the accelerated one, then look at its OpenGL

    Kind kind = Kind::Probe;
    std::string why;
    std::string warning;  // a setting that was not understood, to log

    // rendererEnv is VAULTS_RENDERER, softwareEnv VAULTS_SOFTWARE_RENDER (its older alias), libglSoftware
    // LIBGL_ALWAYS_SOFTWARE; gpuDevice tells whether the system shows any GPU device at all.
    static RendererChoice Decide(bool forceSoftware, const char* rendererEnv, const char* softwareEnv, const char* libglSoftware,
                                 bool gpuDevice);
    // The choice from this process's flags, environment and devices.
    static RendererChoice FromSystem(bool forceSoftware);

    // GL_RENDERER names a rasteriser that runs on the CPU.
    static bool IsSoftwareRasteriser(std::string_view glRenderer);
    // A GPU device node is present (Linux: /dev/dri or NVIDIA's); elsewhere assumed present.
    static bool GpuDevicePresent();
};

}  // namespace vaults
