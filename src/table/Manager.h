#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"

namespace vaults {

class Animations;
class Button;
class Game;
class Hands;
class Label;
class LevelManager;
class Undo;
struct Sprite;

// The controller of the match scene: deals, starts play, closes every move after its cards
// have landed, decides which cards are visible, and handles pause, restart and exit.
class Manager : public ComponentBase<Manager> {
public:
    // Scene fields.
    Label* summary = nullptr;
    std::vector<Button*> PC;  // player's hand slots; 4 is the drawn card
    std::vector<Button*> DC;  // dealer's hand slots
    std::vector<Button*> OB;  // board slots
    Button* PV = nullptr;
    Button* DV = nullptr;
    Button* DECK = nullptr;
    Button* pvp_btn = nullptr;
    Button* dvp_btn = nullptr;
    const Sprite* trans = nullptr;

    int goldNeeded = 2;
    Hands* Hand = nullptr;
    Game* game = nullptr;
    Animations* animations = nullptr;
    LevelManager* levelManager = nullptr;
    bool pause = false;

    static Manager* manager;
    static Vec3 PV_POS;
    static Vec3 DV_POS;
    static Vec3 DECK_POS;
    static int p_gameWons;
    static int d_gameWons;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void PreStart();
    void DistributeCards();
    void StartGame();
    void GameLoop();
    void Pop();
    void Regulate();
    // A transfer's landing: closes the move only if it is the move the card was sent by.
    void Regulate(int moveSerial);
    void SetActive(int flag);
    static void SetActiveAll(bool flag);
    void SetActivePrevious();
    static void Set2ndCard();
    void Pause();
    void Resume();
    void OnExit();
    void Restart();
    void OnReset();
    void StartManager();
    void PlayClick();

private:
    void CopyAnchors();
    void TurnSettings();
    void Clear();
    void ClearLists();
    void SetScore();
    bool MatchOver() const;

    bool leaving_ = false;     // a scene change is under way; no further exit or restart counts
    bool restarting_ = false;  // a restart's new deal is still being dealt; no further exit or restart counts
};

}  // namespace vaults
