// "/avt.dat": the avatar shop's ownership file, read when the shop opens, then a purchase.
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/AvatarSelector.h"
#include "profile/record/PlayerPrefsManager.h"

using namespace vaults;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::SceneHarness harness(fuzz::Record::InMemory, [](Scene& s) {
        auto& shop = s.CreateObject("AvatarShop").AddComponent<AvatarSelector>();
        for (std::size_t i = 0; i < AvatarSelector::kAvatars; ++i) {
            const std::string n = std::to_string(i);
            shop.unlockText[i] = &s.CreateObject("Unlock" + n).AddComponent<Label>();
            shop.amountText[i] = &s.CreateObject("Amount" + n).AddComponent<Label>();
            shop.halfCircle[i] = &s.CreateObject("Half" + n).AddComponent<Image>();
            shop.coin[i] = &s.CreateObject("Coin" + n).AddComponent<Image>();
            shop.mask[i] = &s.CreateObject("Mask" + n);
        }
    });
    fuzz::WriteDataFile("/avt.dat", fuzz::Bytes(data, size));
    PlayerPrefsManager::SetMoney(20000);
    PlayerPrefsManager::SetAvatar(static_cast<int>(size % 12) - 1);  // now and then a stored index out of range
    auto loaded = harness.Load();
    auto* shop = loaded.scene().FindObjectOfType<AvatarSelector>();
    shop->OnSelect(4);
    shop->OnSave();
    // Owned or bought, avatar 4 is owned now, and the free ones always are.
    for (const char* owned : {"0", "1", "4"})
        VAULTS_FUZZ_CHECK(std::find(shop->availableAvtars.begin(), shop->availableAvtars.end(), owned) != shop->availableAvtars.end());
    return 0;
}
