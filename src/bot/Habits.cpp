// The habits, one small class each, and their order.
#include "bot/Habits.h"

#include <array>
#include <string>

#include "ads/UpBtnsAdManager.h"
#include "bot/Autoplay.h"
#include "bot/Shopping.h"
#include "framework/ui/popup.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "meta/MissionSystem.h"
#include "platform/application.h"
#include "platform/input.h"
#include "platform/log.h"
#include "shell/GameManager.h"
#include "sidegames/CountMoneyManager.h"
#include "sidegames/CupChallenge.h"
#include "platform/prefs.h"
#include "shell/OfflineMgr.h"
#include "wallet/KeyRegistry.h"
#include "services/services.h"
#include "wallet/SaveManager.h"

namespace bot {

namespace {

std::int64_t Money() { return SaveManager::instance ? SaveManager::instance->MyMoney() : 0; }

GameObject* Entry(const std::vector<Ref<GameObject>>& list, std::size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

// The framework's popups (the new-level notice): read, then confirmed (or cancelled when it only
// offers that). The store-review prompt: "Not now".
class Popups : public Habit {
public:
    std::string_view Name() const override { return "popups"; }
    bool Look(Autoplay& bot) override {
        for (const auto& [type, ref] : Tarnwick::UI::Popup::popups()) {
            Tarnwick::UI::Popup* p = ref.get();
            if (!p || !Autoplay::OnScreen(p->gameObject())) continue;
            if (!bot.Noticed(p)) return true;
            if (bot.Press(p->confirmButton ? p->confirmButton->gameObject() : nullptr)) return true;
            if (bot.Press(p->cancelButton ? p->cancelButton->gameObject() : nullptr)) return true;
        }
        if (services::ReviewDialogShown()) {
            static const char review = 0;
            if (!bot.Noticed(&review)) return true;
            services::AnswerReview(0);
            return true;
        }
        return false;
    }
};

// The rooms above the line (the top room, the showcase's room), where the game may take the
// player to show something won: a short look around, then back with the room's "LINE" button.
class Rooms : public Habit {
public:
    std::string_view Name() const override { return "rooms"; }
    bool Look(Autoplay& bot) override {
        for (const char* path : {"UIRoot/ShowcaseUI/Back", "UIRoot/TopRoomUI/Back"}) {
            GameObject* back = bot.Ui(path);
            if (!Autoplay::OnScreen(back)) continue;
            if (!bot.Noticed(back)) return true;
            if (bot.Press(back)) {
                bot.last = "back to the line";
                return true;
            }
        }
        return false;
    }
};

// A boost offer that popped up: the video (ads on, once; a video that cannot be shown leaves
// the panel up, and then it is refused) or "No, thanks".
class BoostOffers : public Habit {
public:
    std::string_view Name() const override { return "boost offers"; }
    bool Look(Autoplay& bot) override {
        DollorSpawnMove* d = DollorSpawnMove::instance;
        UpBtnsAdManager* ads = UpBtnsAdManager::instance;
        if (!d || !ads) return false;
        for (std::size_t k = 0; k < d->skillPopPanels.size(); ++k) {
            GameObject* panel = d->skillPopPanels[k].get();
            if (!Autoplay::OnScreen(panel)) continue;
            if (!bot.Noticed(panel)) return true;
            const int skill = static_cast<int>(k) + 1;
            if (bot.options.ads && tried_.get() != panel) {
                tried_ = panel;
                d->通过弹窗看视频(true);
                ads->OnClickSpecialSkillAccept(skill);
                bot.AskedVideo("skill " + std::to_string(skill), false);
            } else {
                ads->OnClickPanelnoThanks(skill);
                bot.last = "refused boost " + std::to_string(skill);
            }
            return true;
        }
        tried_ = nullptr;
        return false;
    }

private:
    Ref<GameObject> tried_;
};

// The seal machine's cash upgrade: its panel (gems when they suffice, a video with ads on, else
// "No, thanks"), and the button it leaves beside the line.
class CashUpgrade : public Habit {
public:
    std::string_view Name() const override { return "cash upgrade"; }
    bool Look(Autoplay& bot) override {
        PrintMachine* m = PrintMachine::instance;
        if (!m) return false;
        GameObject* panel = m->升级钱面板.get();
        if (Autoplay::OnScreen(panel)) {
            if (!bot.Noticed(panel)) return true;
            const std::int64_t gems = SaveManager::instance ? SaveManager::instance->MyGems() : 0;
            if (gems >= m->curNeeddd && bot.Press(m->升级钱按钮_Gem.get())) {
                bot.last = "cash upgrade for gems";
                return true;
            }
            if (bot.options.ads && tried_.get() != panel && bot.Press(m->panelVideoButton.get())) {
                tried_ = panel;
                bot.AskedVideo("cash", false);
                return true;
            }
            m->当点击不需要升级钱();
            bot.last = "refused the cash upgrade";
            return true;
        }
        tried_ = nullptr;
        if (bot.MayAskVideo() && bot.Press(m->升级钱按钮.get())) {
            bot.AskedVideo("cash", true);
            return true;
        }
        return false;
    }

private:
    Ref<GameObject> tried_;
};

// The level shortcut: the player has been further, and goes back there.
class Shortcut : public Habit {
public:
    std::string_view Name() const override { return "shortcut"; }
    bool Look(Autoplay& bot) override {
        DollorSpawnMove* d = DollorSpawnMove::instance;
        if (!d) return false;
        for (GameObject* b : {d->goToLevel2Btn.get(), d->goToLevel3Btn.get()})
            if (bot.Press(b)) {
                bot.last = "took the level shortcut";
                return true;
            }
        return false;
    }
};

// Next level, merges and upgrades by the strategy's choice; with ads on, the free video of the
// wanted upgrade when it is more than 20 s of income away.
class Shopping : public Habit {
public:
    std::string_view Name() const override { return "shopping"; }
    bool Look(Autoplay& bot) override {
        DollorSpawnMove* d = DollorSpawnMove::instance;
        if (!d || !Observe(view_)) return false;
        offers_ = Offers(view_, d->Rules());
        const Pick pick = Choose(view_, offers_, bot.options.strategy->choice, bot.IncomePerSecond());
        if (pick.nextLevel) return Purchase(bot, *d, Buy::nextLevel);
        if (pick.buy) return Purchase(bot, *d, pick.buy->what);
        const double rate = bot.IncomePerSecond();
        if (pick.wanted && rate > 0 && bot.MayAskVideo() &&
            static_cast<double>(pick.wanted->cost - view_.money) / rate > 20.0 && UpBtnsAdManager::instance) {
            const std::size_t video = static_cast<std::size_t>(VideoOf(pick.wanted->what)) - 1;
            if (bot.Press(Entry(UpBtnsAdManager::instance->adBtns, video))) {
                bot.AskedVideo("upgrade " + std::string(BuyName(pick.wanted->what)), true);
                return true;
            }
        }
        return false;
    }

private:
    bool Purchase(Autoplay& bot, DollorSpawnMove& d, Buy what) {
        const auto i = static_cast<std::size_t>(ButtonOf(what));
        Image* image = i < d.btnImgs.size() ? d.btnImgs[i].get() : nullptr;
        const int level = d.level;
        const std::int64_t before = Money();
        if (!image || !bot.Press(image->gameObject())) return false;
        const std::int64_t after = Money();
        if (after >= before) return false;  // the press bought nothing
        bot.Bought(what, before - after, level);
        return true;
    }

    LineView view_;
    std::vector<Offer> offers_;
};

// A boost's side button (left after a refused offer), when the bot feels like a video and no
// boost runs.
class BoostButtons : public Habit {
public:
    std::string_view Name() const override { return "boost buttons"; }
    bool Look(Autoplay& bot) override {
        DollorSpawnMove* d = DollorSpawnMove::instance;
        if (!d || !bot.MayAskVideo() || d->boosts.AnySkillRuns(*d)) return false;
        for (std::size_t k = 0; k < d->skillRightBtns.size(); ++k)
            if (bot.Press(d->skillRightBtns[k].get())) {
                bot.AskedVideo("skill " + std::to_string(k + 1), true);
                return true;
            }
        return false;
    }
};

// The offline panel after time away: the tripled claim by video (ads on, once), else the plain one.
class OfflineReward : public Habit {
public:
    std::string_view Name() const override { return "offline reward"; }
    bool Look(Autoplay& bot) override {
        OfflineMgr* o = OfflineMgr::instance;
        GameObject* panel = o ? o->offlinePanel.get() : nullptr;
        if (!Autoplay::OnScreen(panel)) {
            tried_ = nullptr;
            return false;
        }
        if (!bot.Noticed(panel)) return true;
        Transform* triple = panel->transform()->Find("Box/Triple");
        Transform* claim = panel->transform()->Find("Box/Claim");
        if (bot.options.ads && tried_.get() != panel && triple && bot.Press(triple->gameObject())) {
            tried_ = panel;
            bot.AskedVideo("offline x3", false);
            return true;
        }
        if (claim && bot.Press(claim->gameObject())) {
            bot.last = "claimed the offline reward";
            return true;
        }
        return false;
    }

private:
    Ref<GameObject> tried_;
};

// Missions: a finished one is claimed (doubled by video when the bot feels like one). A claim
// that did not go through is left for a while rather than tried at every look.
class Missions : public Habit {
public:
    std::string_view Name() const override { return "missions"; }
    bool Look(Autoplay& bot) override {
        MissionSystem* m = MissionSystem::instance;
        if (!m) return false;
        for (int slot = 1; slot <= 4; ++slot) {
            const bool done = slot <= 3 ? m->Fill(slot) >= 1.0f : Prefs::GetInt(keys::misfin4) >= 4;
            auto& retry = retryAt_[static_cast<std::size_t>(slot - 1)];
            if (!done || bot.Now() < retry) continue;
            if (!bot.Noticed(&retryAt_[static_cast<std::size_t>(slot - 1)])) return true;
            retry = bot.Now() + 10.0;
            if (bot.MayAskVideo()) {
                m->当领取双倍时(slot);
                bot.AskedVideo("mission x2", true);
            } else {
                m->当领取时(slot);
                bot.last = "claimed mission " + std::to_string(slot);
            }
            return true;
        }
        return false;
    }

private:
    std::array<double, 4> retryAt_{};
};

// The count-money game: entered from its button on the line when it is free (or, during its
// cool-down, by the panel's video when the bot feels like one and has been back on the line for
// a while: a replay by video is a treat, not the way the level is played), played by tapping fast,
// extended once by a video (ads on), then collected. Only strategies that tap play it.
class CountMoney : public Habit {
public:
    std::string_view Name() const override { return "count money"; }
    bool Look(Autoplay& bot) override {
        GameManager* gm = GameManager::instance;
        if (!gm) return false;
        if (gm->countgameing) {
            GameObject* more = bot.Ui("UIRoot/CountGameUI/More15s");
            if (Autoplay::OnScreen(more)) {
                if (!bot.Noticed(more)) return true;
                if (bot.options.ads && !extended_ &&
                    bot.Press(bot.Ui("UIRoot/CountGameUI/More15s/Card/Watch"))) {
                    extended_ = true;
                    bot.AskedVideo("count +15 s", false);
                } else if (bot.Press(bot.Ui("UIRoot/CountGameUI/More15s/Card/Collect"))) {
                    bot.last = "collected the count";
                }
                return true;
            }
            CountMoneyManager* c = CountMoneyManager::instance;
            if (c && c->canplay) bot.TapAnywhere(1.0, bot.Uniform(6.0f, 8.0f));
            lastPlayed_ = bot.Now();
            return true;  // nothing else while it plays
        }
        extended_ = false;
        const bool replay = bot.MayAskVideo() && bot.Now() - lastPlayed_ >= kReplayAfter;
        GameObject* panel = bot.Ui("UIRoot/CountPanel");
        if (Autoplay::OnScreen(panel)) {
            if (!bot.Noticed(panel)) return true;
            if (bot.Press(bot.Ui("UIRoot/CountPanel/Card/Free"))) {
                bot.last = "plays the count-money game";
            } else if (replay && bot.Press(bot.Ui("UIRoot/CountPanel/Card/Video"))) {
                bot.AskedVideo("count-money game", true);
            } else {
                bot.Press(bot.Ui("UIRoot/CountPanel/Card/Close"));
                bot.last = "not now for the count-money game";
            }
            return true;
        }
        if ((gm->countcolding && !replay) || bot.Now() < nextTry_) return false;
        if (bot.Press(bot.Ui("UIRoot/Upgrades/CupEntry/CountMoney"))) {
            nextTry_ = bot.Now() + 20.0;  // a refused panel is not asked for again at once
            return true;
        }
        return false;
    }

private:
    static constexpr double kReplayAfter = 300.0;  // real seconds on the line before a replay by video

    bool extended_ = false;
    double nextTry_ = 0;
    double lastPlayed_ = -1e9;
};

// The cup challenge: entered from the line's cup button once its cool-down is over, the price is
// in hand and a won round would pay at least two minutes of the line's income (not by video
// during the cool-down: the bot's videos go to the line). Each challenge: a tap off the
// interface to start, then, once the shuffle ends, a press on the cup its eye followed (right
// with CupPickChance); a wrong pick is picked again by video (ads on) or let go. After a pass it
// goes on; the won prize is doubled by video (ads on) or taken. Only strategies that tap play it.
// Each finished round leaves a CupRoundLine in the log.
class CupRound : public Habit {
public:
    std::string_view Name() const override { return "cup challenge"; }
    bool Look(Autoplay& bot) override {
        GameManager* gm = GameManager::instance;
        if (!gm) return false;
        if (gm->cuping) {
            if (CupChallenge* c = CupChallenge::instance) Play(bot, *c);
            return true;  // nothing else while it plays
        }
        if (inRound_) {  // back on the line: the round is over
            inRound_ = false;
            Log::Info(CupRoundLine(staked_, passed_, paid_));
            bot.last = "cup round paid " + std::to_string(paid_);
        }
        GameObject* panel = bot.Ui("UIRoot/LinePanels/CupTip");
        if (Autoplay::OnScreen(panel)) {
            if (!bot.Noticed(panel)) return true;
            const std::int64_t before = Money();
            if (bot.Press(bot.Ui("UIRoot/LinePanels/CupTip/Box/Pay"))) {
                Began(before - Money());
                bot.last = "plays the cup challenge";
            } else {
                bot.Press(bot.Ui("UIRoot/LinePanels/CupTip/Box/Close"));
                bot.last = "not now for the cup challenge";
            }
            return true;
        }
        DollorSpawnMove* d = DollorSpawnMove::instance;
        if (gm->cupcolding || !d || !d->canPlayCup || bot.Now() < nextTry_) return false;
        // The button shows what a won round pays (32 times the price): not worth leaving the line
        // for when the line earns that in a couple of minutes.
        const double rate = bot.IncomePerSecond();
        if (rate > 0 && 32.0 * static_cast<double>(d->当前玩一次杯子need) < kWorthSeconds * rate)
            return false;
        if (bot.Press(bot.Ui("UIRoot/Upgrades/CupEntry/Cup/Button"))) {
            nextTry_ = bot.Now() + 20.0;  // a refused panel is not asked for again at once
            return true;
        }
        return false;
    }

private:
    static constexpr int kFinger = 2;             // its own touch id, apart from the thumb's
    static constexpr double kWorthSeconds = 120;  // a won round must pay this much of the line's income

    void Began(std::int64_t stake) {
        inRound_ = true;
        staked_ = stake;
        passed_ = 0;
        paid_ = 0;
        doubled_ = false;
    }

    static void TapAt(Vector2 at) {
        Input::PointerDown(kFinger, at);
        Input::PointerUp(kFinger, at);
    }

    static Transform* Child(const Ref<GameObject>& go, std::string_view path) {
        return go ? go->transform()->Find(path) : nullptr;
    }
    static GameObject* ButtonAt(const Ref<GameObject>& go, std::string_view path) {
        Transform* t = Child(go, path);
        return t ? t->gameObject() : nullptr;
    }

    void Play(Autoplay& bot, CupChallenge& c) {
        if (!inRound_) Began(0);  // entered some other way: played all the same
        if (Autoplay::OnScreen(c.胜利失败面板.get())) {
            if (!bot.Noticed(c.胜利失败面板.get())) return;
            const std::int64_t prize = c.curLevel > 1 ? c.当前获得的钱 : 0;
            passed_ = c.curLevel - 1;
            if (prize > 0 && bot.options.ads && !doubled_ &&
                bot.Press(ButtonAt(c.haveMoneyShow, "DoubleClaim"))) {
                doubled_ = true;
                paid_ = 2 * prize;
                bot.AskedVideo("cup x2", false);
            } else if (bot.Press(ButtonAt(prize > 0 ? c.haveMoneyShow : c.noMoneyShow, "OK"))) {
                paid_ = prize;
                bot.last = "took the cup prize";
            }
            return;
        }
        if (Autoplay::OnScreen(c.下一关面板.get())) {
            if (!bot.Noticed(c.下一关面板.get())) return;
            passed_ = c.curLevel - 1;
            if (bot.Press(ButtonAt(c.下一关面板, "Card/Continue"))) bot.last = "goes on in the cup challenge";
            return;
        }
        if (Autoplay::OnScreen(c.再选一次.get())) {
            if (!bot.Noticed(c.再选一次.get())) return;
            if (bot.options.ads && bot.Press(ButtonAt(c.再选一次, "Card/PickAgain"))) {
                bot.AskedVideo("cup pick again", false);
            } else if (bot.Press(ButtonAt(c.再选一次, "Card/NoThanks"))) {
                bot.last = "let the wrong cup go";
            }
            return;
        }
        if (c.clickToStart && !c.moveing && !c.oping && Autoplay::OnScreen(c.taptostart.get())) {
            if (!bot.Noticed(c.taptostart.get())) return;
            TapAt({static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f});
            return;
        }
        GameObject* prompt = c.tipToFindText.get();
        if (!Autoplay::OnScreen(prompt)) {
            picked_ = false;
            return;
        }
        if (picked_ || !bot.Noticed(prompt)) return;
        const bool right = bot.Uniform(0.0f, 1.0f) < CupPickChance(c.curLevel);
        const int cup = right ? c.RightCup() : c.WrongCup();
        if (cup < 0) return;
        TapAt({static_cast<float>(c.CupScreenX(cup)), static_cast<float>(c.CupScreenY(cup))});
        picked_ = true;  // until the prompt goes (the press hides it)
        bot.last = right ? "picked the right cup" : "picked a wrong cup";
    }

    bool inRound_ = false, doubled_ = false, picked_ = false;
    std::int64_t staked_ = 0, paid_ = 0;
    int passed_ = 0;
    double nextTry_ = 0;
};

}  // namespace

float CupPickChance(int challenge) {
    static constexpr float kChance[] = {0.95f, 0.9f, 0.85f, 0.75f, 0.65f};
    return challenge >= 1 && challenge <= 5 ? kChance[challenge - 1] : 0.0f;
}

std::string CupRoundLine(std::int64_t staked, int passed, std::int64_t paid) {
    return "bot: cup round: staked " + std::to_string(staked) + ", passed " + std::to_string(passed) +
           ", paid " + std::to_string(paid);
}

std::vector<std::shared_ptr<Habit>> MakeHabits(const Options& options) {
    std::vector<std::shared_ptr<Habit>> habits{
        std::make_shared<Popups>(),      std::make_shared<Rooms>(),       std::make_shared<OfflineReward>(),
        std::make_shared<BoostOffers>(), std::make_shared<CashUpgrade>(), std::make_shared<Shortcut>(),
        std::make_shared<Missions>()};
    if (options.strategy && options.strategy->taps) {
        habits.push_back(std::make_shared<CountMoney>());
        habits.push_back(std::make_shared<CupRound>());
    }
    habits.push_back(std::make_shared<Shopping>());
    habits.push_back(std::make_shared<BoostButtons>());
    return habits;
}

}  // namespace bot
