#pragma once

namespace vaults {

// Hands the heap's free pages back to the system (glibc keeps them otherwise, long after a scene's
// pictures or a load's buffers are gone). Walks every arena: not for every frame.
class HeapTrim {
public:
    static void Now();
};

}  // namespace vaults
