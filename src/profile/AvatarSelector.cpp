#include "profile/AvatarSelector.h"

#include <sys/stat.h>

#include <algorithm>

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {

using P = PlayerPrefsManager;

namespace {

bool InRange(int i) { return i >= 0 && i < AvatarSelector::kAvatars; }

// An owned avatar's line is its index, one digit.
bool IsAvatarLine(const std::string& line) { return line.size() == 1 && line[0] >= '0' && line[0] <= '9'; }

void Show(SceneObject* o, bool flag) {
    if (o) o->SetActive(flag);
}

}  // namespace

void AvatarSelector::Start() {
    availableAvtars.clear();
    index = P::GetAvatar();
    Init();
    Activate();
}

std::string AvatarSelector::FilePath() const {
    std::string path = engine().persistentDataPath();
    path += kFileName;
    return path;
}

void AvatarSelector::Init() {
    availableAvtars.clear();
    const std::string path = FilePath();
    if (!TextFile::Exists(path)) {
        auto created = P::BeginTransaction();  // the free avatars, an event of their own
        if (!(TextFile::Replace(created, path, "0\n1\n", console()) && created.Commit()))
            console().Error("Avatar shop: could not create " + path);
    }
    const auto lines = TextFile::ReadAllLines(path);
    if (!lines) {
        availableAvtars = {"0", "1"};
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // Whatever the file holds is kept for the next start; this visit knows only the free ones.
            console().Error("Avatar shop: could not read " + path + "; only the free avatars are offered");
            return;
        }
        // A link to nowhere, a folder, a FIFO: nothing in it to keep, and no purchase could ever be added.
        const std::string why = TextFile::WhyUnreadable(path);
        Console quiet;
        std::string aside;
        if (TextFile::ReplaceDamaged(path, "0\n1\n", quiet, &aside))
            console().Error("Avatar shop: " + path + " cannot be read (" + why + "); moved it aside to '" + aside +
                            "' and the free avatars start it again");
        else
            console().Error("Avatar shop: could not read " + path + " (" + why + "); only the free avatars are offered");
        return;
    }
    for (const auto& line : *lines) {
        if (!IsAvatarLine(line)) {
            console().Warning("Avatar shop: ignored line \"" + line + "\" of " + path + ": not an avatar index 0 to 9");
            continue;
        }
        if (std::find(availableAvtars.begin(), availableAvtars.end(), line) == availableAvtars.end()) availableAvtars.push_back(line);
    }
    // The free avatars are owned whatever the file has lost; selecting one must never count as a purchase.
    for (const char* free : {"0", "1"})
        if (std::find(availableAvtars.begin(), availableAvtars.end(), free) == availableAvtars.end()) availableAvtars.push_back(free);
}

bool AvatarSelector::Owns(int i) const {
    return std::find(availableAvtars.begin(), availableAvtars.end(), std::to_string(i)) != availableAvtars.end();
}

void AvatarSelector::Activate() {
    for (int i = 2; i < kAvatars; ++i) SetActive(i, !Owns(i));
}

void AvatarSelector::SetActive(int i, bool flag) {
    console().Log("i = " + std::to_string(i));
    if (!InRange(i)) return;
    const auto k = static_cast<std::size_t>(i);
    if (unlockText[k]) Show(&unlockText[k]->gameObject(), flag);
    if (amountText[k]) Show(&amountText[k]->gameObject(), flag);
    if (halfCircle[k]) Show(&halfCircle[k]->gameObject(), flag);
    if (coin[k]) Show(&coin[k]->gameObject(), flag);
    Show(mask[k], flag);
}

void AvatarSelector::OnSelect(int i) {
    if (InRange(i) && IsAvailable(i)) {
        index = i;
        MusicManager::PlaySuccessTone();
        return;
    }
    MusicManager::PlayErrorTone();
    console().Log("Can't Select : " + std::to_string(i));
}

void AvatarSelector::OnSave() { P::SetAvatar(index); }

bool AvatarSelector::IsAvailable(int i) { return Owns(i) || TryBuy(i); }

bool AvatarSelector::TryBuy(int i) {
    if (!InRange(i)) return false;
    if (P::GetMoney() < amounts[static_cast<std::size_t>(i)]) {
        PurchaseFailed();
        return false;
    }
    if (!Buy(i)) return false;
    SetActive(i, false);
    return true;
}

bool AvatarSelector::Buy(int i) {
    const std::string line = std::to_string(i);
    auto purchase = P::BeginTransaction();  // the avatar and its price land together
    // Ownership is recorded before the cash is taken: a purchase that cannot be kept costs nothing.
    if (!TextFile::AppendLine(purchase, FilePath(), line, console())) {
        console().Error("Avatar shop: could not save the purchase of avatar " + line + "; nothing is charged");
        return false;
    }
    P::SubMoney(amounts[static_cast<std::size_t>(i)]);
    availableAvtars.push_back(line);
    return true;
}

void AvatarSelector::PurchaseFailed() { console().Log("Not Enogh Cash"); }

void AvatarSelector::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
