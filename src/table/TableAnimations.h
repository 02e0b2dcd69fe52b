#pragma once

namespace vaults {

// What the match controller asks of the card animations above it. They call the controller
// back when a phase has landed; the controller never needs to know more of them than this.
class TableAnimations {
public:
    virtual ~TableAnimations() = default;
    // Flies the dealt cards to their slots; the last landing starts play.
    virtual void Distribute() = 0;
    // Slides every card of the hands and the board back to its slot after a move.
    virtual void Reposition() = 0;
    // Puts every card straight in its place, with no flight: a resumed table as it stood.
    virtual void LayOut() = 0;
    // Ends every flight, draw and relayout, and the undo window a landed draw opened.
    virtual void StopAll() = 0;
};

}  // namespace vaults
