/*
 * Picks SDL's software or accelerated renderer from a program flag, environment variables and
 * whether a GPU device is visible. FromSystem gathers these and passes them to Decide, which looks
 * up nothing itself and takes the first rule that matches, or answers Probe when none does.
 * IsSoftwareRasteriser judges an OpenGL renderer's name, which is what a probe has to go on.
 */
#include "platform/backend/sdl/RendererChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace vaults {

namespace {

// An empty variable counts as unset.
bool Set(const char* v) { return v && *v; }

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

RendererChoice RendererChoice::Decide(bool forceSoftware, const char* rendererEnv, const char* softwareEnv, const char* libglSoftware,
                                      bool gpuDevice) {
    if (forceSoftware) return {Kind::Software, "asked for by the program", {}};
    std::string warning;
    if (Set(rendererEnv)) {
        const std::string v = Lower(rendererEnv);
        if (v == "software") return {Kind::Software, "VAULTS_RENDERER=software", {}};
        // Returns before the GPU check, so this setting wins even where no device is found.
        if (v == "accelerated") return {Kind::Accelerated, "VAULTS_RENDERER=accelerated", {}};
        // The warning travels with whichever later rule decides: "gpu" here with softwareEnv "1"
        // gives Software plus this warning.
        warning = std::string("VAULTS_RENDERER=") + rendererEnv + " is neither software nor accelerated: ignored";
    }
    if (Set(softwareEnv) && std::string_view(softwareEnv) == "1") return {Kind::Software, "VAULTS_SOFTWARE_RENDER=1", warning};
    // Anything but "0" counts as on, even "false", whereas the rule above accepts just "1".
    if (Set(libglSoftware) && std::string_view(libglSoftware) != "0")
        return {Kind::Software, "LIBGL_ALWAYS_SOFTWARE is set, so OpenGL would be a software rasteriser", warning};
    if (!gpuDevice) return {Kind::Software, "no GPU device, so OpenGL could only be a software rasteriser", warning};
    return {Kind::Probe, {}, warning};
}

RendererChoice RendererChoice::FromSystem(bool forceSoftware) {
    return Decide(forceSoftware, std::getenv("VAULTS_RENDERER"), std::getenv("VAULTS_SOFTWARE_RENDER"),
                  std::getenv("LIBGL_ALWAYS_SOFTWARE"), GpuDevicePresent());
}

bool RendererChoice::IsSoftwareRasteriser(std::string_view glRenderer) {
    const std::string name = Lower(glRenderer);
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

bool RendererChoice::GpuDevicePresent() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidiactl", ec)) return true;
    // With the error code, a missing directory gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        // Prefix tests: "card0" and "renderD128" match, "by-path" does not.
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

}  // namespace vaults
