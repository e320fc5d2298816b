// The English texts the app ships: every key its views, stores and controllers ask for.

#include "app/screens/MenuOverlay.h"
#include "app/screens/StoryScreen.h"
#include "app/services/AppServices.h"

namespace player {

// Shown until the first translations have been downloaded, so no view ever shows a key: the start-up's
// dialogs and the loading screen's message first, then the answers of the app's own dialogs, then the
// labels of the story screen and the menu.
OrderedMap<std::string, std::string> AppServices::BuiltInTexts() {
    OrderedMap<std::string, std::string> t{
        {"NETWORK_DEFAULT_ERROR", "Something went wrong. Please try again later."},
        {"CHOOSE_LANGUAGE", "Choose your language."},
        {"MAINTENANCE_MESSAGE", "Sorry, We are under maintenance."},
        {"MAINTENANCE_MESSAGE2",
         "We\u2019re currently performing maintenance to improve the performance of our games! We\u2019ll "
         "be back online by {0}. We deeply apologize for the trouble and appreciate your patience."},
        {"MAINTENANCE_TITLE", "Maintenance Underway!"},
        {"FORCE_UPDATE_MESSAGE",
         "Seems like you are using an older app version. Update now for an improved new version!"},
        {"BUTTON_OK", "OK"},
        {"BUTTON_CANCEL", "Cancel"},
        {"LOADING_MESSAGE", "Loading the story"},

        // Adverts, exchanges and purchases.
        {"NO_AD_ERROR", "There is no video to watch right now. Please try again later."},
        {"GET_ADBONUS_POINT", "Watch a short video for {0} points?"},
        {"NO_POINTS_OFFER", "There is no offer of points right now. Please try again later."},
        {"GET_ADBONUS_MULTIPLE_POINT", "Watch a short video to get {0} times the points?"},
        {"POINT_GET_COMPLETE", "You got {0} points."},
        {"EXCHANGE_COMPLETE", "Exchanged! It is in your account."},
        {"EXCHANGE_FAILED", "The exchange did not go through. Please try again later."},
        {"PURCHASE_COMPLETE", "Thank you! Your purchase is in your account."},
        {"PURCHASE_FAILED", "The purchase did not go through. Nothing was charged."},
        {"MS_NOT_ENOUGH_POINT", "Not enough points."},
        {"NOT_ENOUGH_RUBY_TO_CHOICE", "You do not have enough for this choice. Get more?"},
        {"LINK_NOT_OPENED", "This link could not be opened:\n{0}"},

        // The end dialogs' confirmations: the title and the question of each restart.
        {"RESTART_EPISODE", "Play the chapter again?"},
        {"RESTART_CONFIRM_MESSAGE", "Start this chapter again from its beginning?"},
        {"RESTART_FINAL_CHAPTER", "Start the last chapter of this episode again, for a ticket?"},
        {"RESTART_CHAPTER", "Play the episode again?"},
        {"RESTART_FROM_FIRST",
         "Start this episode again from its first chapter, for a ticket? The story so far is cleared."},
        {"BUTTON_RESTART_GAME", "Restart"},
        {"EPISODE_DATA_RESET", "Start this episode again from the beginning?"},

        // The menu's own questions and answers, the chat's, and the notices shown later.
        {"SETTING_NAME", "Your name"},
        {"REVIEW_THANK_YOU_MESSAGE", "Thank you!"},
        {"TXT_INPUT_REQUIRED", "Please write something first."},
        {"TICKET_REFILL_TITLE", "A free ticket"},
        {"TICKET_REFILL_MESSAGE", "Your free ticket is ready. Come back and read on!"},
        {"REMIND_USER_IN_A_WEEK_TITLE", "Your story is waiting"},
        {"REMIND_USER_IN_A_WEEK", "It has been a week. Come back and see what happens next!"},
    };

    // The screens' labels, where the lines above have not given them a text already.
    for (const auto& table : {app::StoryScreenTexts(), app::MenuTexts()})
        for (const auto& [key, text] : table)
            if (text) t.insert(key, *text);
    return t;
}

}  // namespace player
