// The English texts the app ships: every key its views, stores and controllers ask for.

#include "app/screens/MenuOverlay.h"
#include "app/screens/StoryScreen.h"
#include "app/services/AppServices.h"

namespace player {

// Shown until the first translations have been downloaded, so no view ever shows a key: the start-up's
// dialogs and the loading screen's message first, then the answers of the app's own dialogs, then the
// labels of the story screen and the menu.
OrderedMap<std::string, std::string> AppServices::BuiltInTexts() {
    OrderedMap<std::string, std::string> t;
    t.insert_or_assign("NETWORK_DEFAULT_ERROR", "Something went wrong. Please try again later.");
    t.insert_or_assign("CHOOSE_LANGUAGE", "Choose your language.");
    t.insert_or_assign("MAINTENANCE_MESSAGE", "Sorry, We are under maintenance.");
    t.insert_or_assign("MAINTENANCE_MESSAGE2",
                       "We\u2019re currently performing maintenance to improve the performance of our games! We\u2019ll "
                       "be back online by {0}. We deeply apologize for the trouble and appreciate your patience.");
    t.insert_or_assign("MAINTENANCE_TITLE", "Maintenance Underway!");
    t.insert_or_assign("FORCE_UPDATE_MESSAGE",
                       "Seems like you are using an older app version. Update now for an improved new version!");
    t.insert_or_assign("BUTTON_OK", "OK");
    t.insert_or_assign("BUTTON_CANCEL", "Cancel");
    t.insert_or_assign("LOADING_MESSAGE", "Loading the story");

    // Adverts, exchanges and purchases.
    t.insert_or_assign("NO_AD_ERROR", "There is no video to watch right now. Please try again later.");
    t.insert_or_assign("GET_ADBONUS_POINT", "Watch a short video for {0} points?");
    t.insert_or_assign("NO_POINTS_OFFER", "There is no offer of points right now. Please try again later.");
    t.insert_or_assign("GET_ADBONUS_MULTIPLE_POINT", "Watch a short video to get {0} times the points?");
    t.insert_or_assign("POINT_GET_COMPLETE", "You got {0} points.");
    t.insert_or_assign("EXCHANGE_COMPLETE", "Exchanged! It is in your account.");
    t.insert_or_assign("EXCHANGE_FAILED", "The exchange did not go through. Please try again later.");
    t.insert_or_assign("PURCHASE_COMPLETE", "Thank you! Your purchase is in your account.");
    t.insert_or_assign("PURCHASE_FAILED", "The purchase did not go through. Nothing was charged.");
    t.insert_or_assign("MS_NOT_ENOUGH_POINT", "Not enough points.");
    t.insert_or_assign("NOT_ENOUGH_RUBY_TO_CHOICE", "You do not have enough for this choice. Get more?");

    t.insert_or_assign("LINK_NOT_OPENED", "This link could not be opened:\n{0}");

    // The end dialogs' confirmations: the title and the question of each restart.
    t.insert_or_assign("RESTART_EPISODE", "Play the chapter again?");
    t.insert_or_assign("RESTART_CONFIRM_MESSAGE", "Start this chapter again from its beginning?");
    t.insert_or_assign("RESTART_FINAL_CHAPTER", "Start the last chapter of this episode again, for a ticket?");
    t.insert_or_assign("RESTART_CHAPTER", "Play the episode again?");
    t.insert_or_assign("RESTART_FROM_FIRST",
                       "Start this episode again from its first chapter, for a ticket? The story so far is cleared.");
    t.insert_or_assign("BUTTON_RESTART_GAME", "Restart");
    t.insert_or_assign("EPISODE_DATA_RESET", "Start this episode again from the beginning?");

    // The menu's own questions and answers, the chat's, and the notices shown later.
    t.insert_or_assign("SETTING_NAME", "Your name");
    t.insert_or_assign("REVIEW_THANK_YOU_MESSAGE", "Thank you!");
    t.insert_or_assign("TXT_INPUT_REQUIRED", "Please write something first.");
    t.insert_or_assign("TICKET_REFILL_TITLE", "A free ticket");
    t.insert_or_assign("TICKET_REFILL_MESSAGE", "Your free ticket is ready. Come back and read on!");
    t.insert_or_assign("REMIND_USER_IN_A_WEEK_TITLE", "Your story is waiting");
    t.insert_or_assign("REMIND_USER_IN_A_WEEK", "It has been a week. Come back and see what happens next!");

    // The screens' labels, where the lines above have not given them a text already.
    for (const auto& table : {app::StoryScreenTexts(), app::MenuTexts()})
        for (const auto& [key, text] : table)
            if (text) t.insert(key, *text);
    return t;
}

}  // namespace player
