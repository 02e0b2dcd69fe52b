#pragma once
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class Button;
class Label;
class SceneObject;

// The pages of "How to play": one shown at a time, stepped with next and previous. The scene
// builds them hidden; the first is shown when the window is called in.
class HowToPlay : public ComponentBase<HowToPlay> {
public:
    std::vector<SceneObject*> pages;
    Label* pageIndicator = nullptr;  // "2 / 5"
    Button* nextBtn = nullptr;
    Button* prevBtn = nullptr;

    void Next();
    void Previous();
    void ShowPage(int index);
    int page() const { return page_; }

private:
    int page_ = 0;
};

}  // namespace vaults
