#pragma once
#include <memory>

namespace vaults {

class Console;

// SDL and SDL_ttf started for the life of one backend; shut down with it.
class SdlContext {
public:
    static std::unique_ptr<SdlContext> Create(Console& console);
    ~SdlContext();
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;

private:
    SdlContext() = default;
    bool ttf_ = false;
};

}  // namespace vaults
