#pragma once

namespace vaults {

// Hands the heap's free pages back to the system (glibc keeps them otherwise, long after a scene's
// pictures or a load's buffers are gone). Walks every arena: not for every frame.
class HeapTrim {
public:
    static void Now();
    // Threads allocate from the main heap instead of an arena each: the decoder's pictures are
    // freed on the main loop, and an arena per thread kept megabytes of their pages besides.
    // Before the threads start.
    static void OneArena();
};

}  // namespace vaults
