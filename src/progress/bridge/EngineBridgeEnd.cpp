// The end of a chapter, an episode and the game: the place saved, the chapter closed on the server with
// its bonus, then the chapter-end, episode-end or game-end dialog; and jumps to other chapters.
#include <string>
#include <utility>

#include "content/BacklogRecorder.h"
#include "net/AnalyticsWriter.h"
#include "platform/services/Preferences.h"
#include "progress/SaveDataStore.h"
#include "progress/bridge/EngineBridge.h"
#include "progress/menu/MainMenuController.h"
#include "text/I18N.h"
#include "ui/loading/LoadingUI.h"
#include "ui/story/GameUIAdapter.h"

namespace player {

namespace {

// The current table's text of the key, or the key itself.
std::string Localized(const std::string& key) { return I18N::GetText(I18N(key)); }

// Remembers a reported number at once, so a crash right after cannot report it twice.
void Remember(const char* key, int32_t value) {
    platform::Preferences::SetInt(key, value);
    platform::Preferences::Save();
}

}  // namespace

// The flag goes up first, so the visibility of the home buttons is worked out for a chapter end
// while the server step still runs. The command and the backlog are stored before
// ProcessEndChapter, which sends the save to the server.
void EngineBridge::OnChapterEnd(const StatePtr& s, const std::string& commandId) {
    s->chapterEndVisible = true;
    UpdateHomeButtonVisible(*s);
    if (s->_save) s->_save->SetCommand(commandId, false);
    if (s->_backlog) s->_backlog->Save();
    ProcessEndChapter(s);
}

// Closes the chapter on the server, then passes on the new status, shows the bonus and continues
// in AfterBonus. With no progress store it stops at once, and no end dialog follows.
void EngineBridge::ProcessEndChapter(const StatePtr& s) {
    if (!s->_client) return;
    std::weak_ptr<PlayState> weak = s;
    LoadingUI::SetBusy(true);
    s->_client->EndChapter(
        CurrentSave(*s),
        [this, weak](ProgressStore::ChapterBonus bonus, StatusPtr status) {
            LoadingUI::SetBusy(false);
            StatePtr cur = Current(weak);
            if (!cur) return;
            if (cur->_ui) {
                // The ruby counter follows the bonus while the ticket counter is shown regardless:
                // 2 tickets and 0 rubies bring up tickets alone.
                cur->_ui->ShowRubyCounter(bonus.rubies > 0);
                cur->_ui->ShowTicketCounter(true);
            }
            if (cur->_updateUserStatus) cur->_updateUserStatus(status);
            // The play is looked up again here because a newer Init may come while the bonus is
            // still on screen. Without a menu there is nothing to wait for and this runs directly.
            auto after = [this, weak] {
                if (StatePtr c = Current(weak)) AfterBonus(c);
            };
            if (cur->_ui)
                cur->_ui->ShowEpisodeBonus(bonus.tickets, bonus.rubies, after);
            else
                after();
        },
        [this, weak](const std::string& message) {
            LoadingUI::SetBusy(false);
            StatePtr cur = Current(weak);
            if (!cur || !cur->_showNetworkError) return;
            // The whole step again: the chapter is not closed until the server says so.
            cur->_showNetworkError(message, [this, weak] {
                if (StatePtr c = Current(weak)) ProcessEndChapter(c);
            });
        });
}

void EngineBridge::AfterBonus(const StatePtr& s) {
    auto save = CurrentSave(*s);
    std::string chapterId = save ? save->chapterId : std::string();
    // Both numbers count from 1, with 0 for an unknown chapter, and the chapter number restarts in
    // each episode: the third chapter of the second episode gives e = 2 and c = 3.
    int32_t e = s->drama ? GetLegacyEpisodeID(*s->drama, chapterId) : 0;
    int32_t c = s->drama ? GetLegacyChapterID(*s->drama, chapterId) : 0;
    if (IsLastChapter(*s)) {
        // The rating prompt first, the end dialog once it is answered (at once when no prompt is due): the
        // menu's prompt would otherwise cover the end dialog, which then goes unseen.
        std::weak_ptr<PlayState> weak = s;
        // Whether seasons are offered is settled now, before the prompt; the prompt's own answer
        // is ignored.
        auto showEnd = [this, weak, withSeasons = !IsLastEpisode(*s)](int32_t) {
            if (StatePtr c = Current(weak)) ShowEpisodeEndMenu(c, withSeasons);
        };
        if (s->_ui)
            s->_ui->ShowReview(showEnd);
        else
            showEnd(0);
        // Only the last reported number is kept, not a history: after episodes 1 and 2, finishing
        // 1 again differs from the stored 2 and is reported again. The default of -1 matches no
        // number, so the first completion is reported.
        if (e != platform::Preferences::GetInt(kLastEpisodeKey, -1)) {
            if (analytics_) analytics_->reportEpisodeCompleted(std::to_string(e));
            Remember(kLastEpisodeKey, e);
        }
    } else {
        // An episode's last chapter takes the branch above, so it is reported as an episode and
        // not as a chapter.
        ShowChapterEndMenu(s);
        if (c != platform::Preferences::GetInt(kLastChapterKey, -1)) {
            if (analytics_) {
                analytics_->reportChapterCompleted(std::to_string(c));
                // Milestones belong to the first episode: e = 1 with c = 5 reports one, e = 2 with
                // c = 5 does not.
                if (e == 1 && (c == 5 || c == 10)) analytics_->reportChapterMilestone(c);
            }
            Remember(kLastChapterKey, c);
        }
    }
}

// Looks only inside the save's episode. With no drama, no save or an episode id that is not found,
// the answer is true, which leads AfterBonus to the episode-end dialog rather than to an offer of
// a next chapter.
bool EngineBridge::IsLastChapter(const PlayState& s) const {
    auto save = CurrentSave(s);
    if (!s.drama || !save) return true;
    for (const auto& episode : s.drama->episodes) {
        if (!episode || episode->id != save->episodeId) continue;
        // With chapters a, b, c a save at c gives true and one at b gives false; an episode
        // without chapters gives false.
        return !episode->chapters.empty() && episode->chapters.back() &&
               episode->chapters.back()->id == save->chapterId;
    }
    return true;
}

// Here the unknown case is false, the opposite of IsLastChapter, so a play without drama or save
// still gets the season choice.
bool EngineBridge::IsLastEpisode(const PlayState& s) const {
    auto save = CurrentSave(s);
    if (!s.drama || !save || s.drama->episodes.empty() || !s.drama->episodes.back()) return false;
    return s.drama->episodes.back()->id == save->episodeId;
}

namespace {

// The drama-list button's action, or none when the menu has no such link.
EngineBridge::Action DramaListAction(const std::shared_ptr<MainMenuController>& ui) {
    if (!ui || !ui->HasDramaListLink()) return nullptr;
    // Held weakly, so an end dialog left open does not keep the menu alive.
    std::weak_ptr<MainMenuController> weak = ui;
    return [weak] {
        if (auto menu = weak.lock()) menu->OpenDramaList();
    };
}

}  // namespace

void EngineBridge::ShowChapterEndMenu(const StatePtr& s) {
    auto save = CurrentSave(*s);
    // Restarting is free in the first chapter of any episode: with episodes [a, b] and [c, d], a
    // and c cost nothing while b and d need one ticket.
    bool free = false;
    if (s->drama && save)
        for (const auto& episode : s->drama->episodes)
            if (episode && !episode->chapters.empty() && episode->chapters.front() &&
                episode->chapters.front()->id == save->chapterId)
                free = true;
    std::weak_ptr<PlayState> weak = s;
    // The requests hold the store weakly, since they live on in the dialog's buttons and may
    // outlast the play.
    std::weak_ptr<ProgressStore> client = s->_client;
    RestartRequest restartChapter = [client](std::shared_ptr<SaveData> save, SaveReceiver done, Failure fail) {
        if (auto c = client.lock()) c->RestartChapter(std::move(save), std::move(done), std::move(fail));
    };
    RestartRequest nextChapter = [client](std::shared_ptr<SaveData> save, SaveReceiver done, Failure fail) {
        if (auto c = client.lock()) c->NextChapter(std::move(save), std::move(done), std::move(fail));
    };
    ShowChapterEnd(
        free,
        [this, weak, free, restartChapter] {
            if (StatePtr c = Current(weak))
                Process(c, free ? 0 : 1, std::string("RESTART_EPISODE"), std::string("RESTART_CONFIRM_MESSAGE"),
                        restartChapter);
        },
        [this, weak, nextChapter] {
            // Going on needs one ticket and passes no text, so Process asks no question.
            if (StatePtr c = Current(weak)) Process(c, 1, std::nullopt, std::nullopt, nextChapter);
        },
        DramaListAction(s->_ui));
}

void EngineBridge::ShowEpisodeEndMenu(const StatePtr& s, bool withSeasons) {
    std::weak_ptr<PlayState> weak = s;
    std::weak_ptr<ProgressStore> client = s->_client;
    RestartRequest restartChapter = [client](std::shared_ptr<SaveData> save, SaveReceiver done, Failure fail) {
        if (auto c = client.lock()) c->RestartChapter(std::move(save), std::move(done), std::move(fail));
    };
    // Goes through the bridge and not straight to the store, because RestartEpisode also releases
    // the text box and supplies the status its store call does not return.
    RestartRequest restartEpisode = [this, weak](std::shared_ptr<SaveData> save, SaveReceiver done, Failure fail) {
        if (StatePtr c = Current(weak)) RestartEpisode(c, std::move(save), std::move(done), std::move(fail));
    };
    // Stays empty in the last episode or without a menu, and is handed on that way.
    Action seasons;
    if (withSeasons && s->_ui) {
        std::weak_ptr<MainMenuController> menu = s->_ui;
        seasons = [menu] {
            if (auto m = menu.lock()) m->ShowSeasons(true);
        };
    }
    ShowGameEnd(
        [this, weak, restartChapter] {
            if (StatePtr c = Current(weak))
                Process(c, 1, std::string("RESTART_EPISODE"), std::string("RESTART_FINAL_CHAPTER"), restartChapter);
        },
        [this, weak, restartEpisode] {
            if (StatePtr c = Current(weak))
                Process(c, 1, std::string("RESTART_CHAPTER"), std::string("RESTART_FROM_FIRST"), restartEpisode);
        },
        std::move(seasons), DramaListAction(s->_ui));
}

// The ticket count feeds only the menu's check and is not passed to the request. The check comes
// before the question, so a player who fails it is not asked to confirm.
void EngineBridge::Process(const StatePtr& s, int32_t tickets, std::optional<std::string> titleKey,
                           std::optional<std::string> textKey, RestartRequest request) {
    if (s->_ui && !s->_ui->CheckRequiredAssets(0, tickets, 0, std::nullopt)) return;
    // With no text, or no menu to ask through, the request starts right away.
    if (!textKey || !s->_ui) return ConfirmedProcess(s, std::move(request));
    std::weak_ptr<PlayState> weak = s;
    s->_ui->ShowConfirm(Localized(titleKey.value_or("")), Localized(*textKey), [this, weak, request](bool yes) {
        // A refusal changes nothing: the chapter-end flag is still set and the dialog's actions
        // can be used again.
        if (!yes) return;
        if (StatePtr c = Current(weak)) ConfirmedProcess(c, request);
    });
}

void EngineBridge::ConfirmedProcess(const StatePtr& s, RestartRequest request) {
    // Lowered while the request runs; the failure handler raises it again.
    s->chapterEndVisible = false;
    UpdateHomeButtonVisible(*s);
    std::weak_ptr<PlayState> weak = s;
    LoadingUI::SetBusy(true);
    request(
        CurrentSave(*s),
        [this, weak](std::shared_ptr<SaveData> save, StatusPtr status) {
            LoadingUI::SetBusy(false);
            StatePtr cur = Current(weak);
            if (!cur) return;
            // The status is optional, and an episode restart brings none; the status already shown
            // then stays. It is applied before AdoptSave takes over the new save.
            if (status && cur->_updateUserStatus) cur->_updateUserStatus(status);
            AdoptSave(cur, std::move(save));
        },
        [this, weak](const std::string& message) {
            LoadingUI::SetBusy(false);
            StatePtr cur = Current(weak);
            if (!cur) return;
            // The end dialog stays up for another try, so the home buttons stay with it.
            cur->chapterEndVisible = true;
            UpdateHomeButtonVisible(*cur);
            if (cur->_showNetworkError) cur->_showNetworkError(message, nullptr);
        });
}

void EngineBridge::RestartEpisode(const StatePtr& s, std::shared_ptr<SaveData> save, SaveReceiver onDone,
                                  Failure onFailure) {
    s->overrideTextBoxVisible = false;
    // Reported through onFailure rather than by a plain return, so that ConfirmedProcess hides the
    // busy indicator and restores the chapter-end flag.
    if (!s->_client) return onFailure("Unable to restart the episode: no progress store");
    s->_client->ResetGameProgress(
        std::move(save), [onDone](std::shared_ptr<SaveData> fresh) { onDone(std::move(fresh), std::nullopt); },
        std::move(onFailure));
}

// Unlike the dialog's moves this makes no ticket check and asks no question, and it leaves the
// chapter-end flag alone.
void EngineBridge::OnJumpToChapter(const StatePtr& s, const std::string& commandId, const std::string& chapterId) {
    if (!s->_client) return;
    std::weak_ptr<PlayState> weak = s;
    LoadingUI::SetBusy(true);
    s->_client->JumpToChapter(
        chapterId, CurrentSave(*s),
        [this, weak](std::shared_ptr<SaveData> save, StatusPtr status) {
            LoadingUI::SetBusy(false);
            StatePtr cur = Current(weak);
            if (!cur) return;
            if (cur->_updateUserStatus) cur->_updateUserStatus(status);
            AdoptSave(cur, std::move(save));
        },
        [this, weak, commandId, chapterId](const std::string& message) {
            LoadingUI::SetBusy(false);
            StatePtr cur = Current(weak);
            if (!cur || !cur->_showNetworkError) return;
            // The script waits at the jump and nothing else would move it on: the jump is offered again.
            cur->_showNetworkError(message, [this, weak, commandId, chapterId] {
                if (StatePtr c = Current(weak)) OnJumpToChapter(c, commandId, chapterId);
            });
        });
}

void EngineBridge::ShowChapterEnd(bool restartFree, Action restart, Action continueAction, Action dramaList) {
    // An empty action stays empty instead of being wrapped, so the adapter can still tell that
    // none was given. The lambda captures a copy of the old action before the assignment, so it
    // calls that one and not itself.
    if (dramaList)
        dramaList = [this, dramaList] {
            if (analytics_) analytics_->reportMetric("click", {"ch_end_url"});
            dramaList();
        };
    gameUi().ShowChapterEnd(restartFree, std::move(restart), std::move(continueAction), std::move(dramaList));
}

void EngineBridge::ShowGameEnd(Action restartChapter, Action restartEpisode, Action season, Action dramaList) {
    if (dramaList)
        dramaList = [this, dramaList] {
            // The label differs from the one in ShowChapterEnd, which keeps the clicks of the two
            // dialogs apart.
            if (analytics_) analytics_->reportMetric("click", {"dr_end_url"});
            dramaList();
        };
    gameUi().ShowGameEnd(std::move(restartChapter), std::move(restartEpisode), std::move(season), std::move(dramaList));
}

}  // namespace player
