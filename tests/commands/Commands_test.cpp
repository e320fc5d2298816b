/*
 * Pins the JSON form of the player's command records and the facts the dispatcher reports about
 * them. A table of stored names and expected texts drives creation through RecordRegistry,
 * writing, reading back and writing again, after which the registry is walked for commands the
 * table lacks. Other tests cover mixed lists with type markers, omitted fields, the legacy rewrite
 * of object transitions, nested and abstract records, and the module and flags of a command.
 * Records declared here go through the same PLAYER_RECORD and PLAYER_DEFINE_RECORD pair, so they
 * have descriptors like the catalogue's own classes.
 */
#include <gtest/gtest.h>

#include <set>

#include "commands/CommandDispatch.h"
#include "commands/Commands.h"
#include "util/RecordJson.h"

namespace player {
namespace {

// Every command class by its stored name, as a new one writes itself (its id set to "X"): the stored
// field names in declaration order and the constructor defaults of the catalogue.
struct Golden {
    // Key handed to RecordRegistry::Create; the created record's descriptor must report this same
    // name.
    const char* storedName;
    // Compared as one whole string, so field order and the difference between 0.0 and 0 both
    // count. Adding, removing, renaming or moving a field of a command means changing its row.
    const char* json;
} kCatalogue[] = {
        {"Quillmark.Player.Commands.Jump", R"({"id":"X","startTime":0.0,"nextID":""})"},
        {"Quillmark.Player.Commands.Expression", R"({"id":"X","startTime":0.0,"expression":""})"},
        {"Quillmark.Player.Commands.Condition", R"({"id":"X","startTime":0.0,"condition":"","nextID":"","elseID":""})"},
        {"Quillmark.Player.Commands.Content", R"({"id":"X","startTime":0.0,"speaker":"","text":""})"},
        {"Quillmark.Player.Commands.UI.Text", R"({"id":"X","startTime":0.0,"speaker":"","text":"","disableTyping":false})"},
        {"Quillmark.Player.Commands.UI.HideText", R"({"id":"X","startTime":0.0})"},
        {"Quillmark.Player.Commands.UI.WaitInput", R"({"id":"X","startTime":0.0,"nextID":""})"},
        {"Quillmark.Player.Commands.UI.Choice", R"({"id":"X","startTime":0.0,"condition":"","nextID":"","label":"","text":"","purchaseID":""})"},
        {"Quillmark.Player.Commands.UI.PremiumChoice", R"({"id":"X","startTime":0.0,"condition":"","nextID":"","label":"","text":"","purchaseID":""})"},
        {"Quillmark.Player.Commands.UI.Popup", R"({"id":"X","startTime":0.0,"title":"","text":""})"},
        {"Quillmark.Player.Commands.UI.PopupYesNo", R"({"id":"X","startTime":0.0,"title":"","text":"","nextYesID":"","nextNoID":""})"},
        {"Quillmark.Player.Commands.UI.Banner", R"({"id":"X","startTime":0.0,"image":"","url":""})"},
        {"Quillmark.Player.Commands.UI.ChapterEnd", R"({"id":"X","startTime":0.0})"},
        {"Quillmark.Player.Commands.UI.JumpToChapter", R"({"id":"X","startTime":0.0,"chapterId":""})"},
        {"Quillmark.Player.Commands.UI.EpisodeEnd", R"({"id":"X","startTime":0.0})"},
        {"Quillmark.Player.Commands.UI.TextArrow", R"({"id":"X","startTime":0.0,"characters":[]})"},
        {"Quillmark.Player.Commands.UI.AIChat", R"({"id":"X","startTime":0.0,"text":"","profile":"","affection":"","name":"","objectID":""})"},
        {"Quillmark.Player.Commands.UI.AIYesNoChat", R"({"id":"X","startTime":0.0,"text":"","profile":"","affection":"","name":"","objectID":"","response":""})"},
        {"Quillmark.Player.Commands.SceneTransition.TransitionCommand", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0})"},
        {"Quillmark.Player.Commands.SceneTransition.Fade", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0,"r":0.0,"g":0.0,"b":0.0})"},
        {"Quillmark.Player.Commands.SceneTransition.Blend", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0})"},
        {"Quillmark.Player.Commands.SceneTransition.Mask", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0,"maskTexture":"","soft":0.0})"},
        {"Quillmark.Player.Commands.SceneTransition.PageCurl", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0})"},
        {"Quillmark.Player.Commands.SceneTransition.WaterDrop", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0})"},
        {"Quillmark.Player.Commands.SceneTransition.Zoom", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0})"},
        {"Quillmark.Player.Commands.SceneTransition.Shader", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0,"name":""})"},
        {"Quillmark.Player.Commands.Scene2D.AddObject", R"({"id":"X","startTime":0.0,"objectID":"","descriptionID":"","condition":""})"},
        {"Quillmark.Player.Commands.Scene2D.RemoveObject", R"({"id":"X","startTime":0.0,"objectID":""})"},
        {"Quillmark.Player.Commands.Scene2D.MoveObjectXY", R"({"id":"X","startTime":0.0,"objectID":"","time":0.0,"easing":0,"x":0.0,"y":0.0,"scale":1.0})"},
        {"Quillmark.Player.Commands.Scene2D.MoveObjectID", R"({"id":"X","startTime":0.0,"objectID":"","time":0.0,"easing":0,"targetID":"","anchor":""})"},
        {"Quillmark.Player.Commands.Scene2D.FollowObject", R"({"id":"X","startTime":0.0,"objectID":"","targetID":"","anchor":"","time":0.0})"},
        {"Quillmark.Player.Commands.Scene2D.AnimateObject", R"({"id":"X","startTime":0.0,"objectID":"","animation":"","weight":1.0,"track":0,"time":0.0})"},
        {"Quillmark.Player.Commands.Scene2D.SetObjectVars", R"({"id":"X","startTime":0.0,"objectID":"","variables":{}})"},
        {"Quillmark.Player.Commands.Scene2D.SetObjectColor", R"({"id":"X","startTime":0.0,"objectID":"","r":1.0,"g":1.0,"b":1.0,"saturation":1.0,"time":0.0})"},
        {"Quillmark.Player.Commands.Scene2D.FlipObject", R"({"id":"X","startTime":0.0,"objectID":""})"},
        {"Quillmark.Player.Commands.Scene2D.PushObjectFront", R"({"id":"X","startTime":0.0,"objectID":""})"},
        {"Quillmark.Player.Commands.Scene2D.ObjectTransition", R"({"id":"X","startTime":0.0,"objectID":"","time":0.0,"type":2,"outTransition":false})"},
        {"Quillmark.Player.Commands.Scene2D.SetObjectClickable", R"({"id":"X","startTime":0.0,"objectID":"","nextID":""})"},
        {"Quillmark.Player.Commands.Scene2D.MoveCameraXY", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0,"x":0.0,"y":0.0,"scale":1.0})"},
        {"Quillmark.Player.Commands.Scene2D.MoveCameraID", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0,"targetID":"","anchor":""})"},
        {"Quillmark.Player.Commands.Scene2D.MoveCameraIDS", R"({"id":"X","startTime":0.0,"time":0.0,"easing":0,"targetID":"","anchor":"","scale":1.0})"},
        {"Quillmark.Player.Commands.Scene2D.CameraFollow", R"({"id":"X","startTime":0.0,"targetID":"","anchor":"","time":0.0})"},
        {"Quillmark.Player.Commands.Scene2D.ShakeCamera", R"({"id":"X","startTime":0.0,"layers":[],"amountX":0.0,"amountY":0.0,"time":0.0})"},
        {"Quillmark.Player.Commands.Scene2D.CameraColor", R"({"id":"X","startTime":0.0,"layers":[],"r":1.0,"g":1.0,"b":1.0,"saturation":1.0,"time":0.0})"},
        {"Quillmark.Player.Commands.Scene2D.Particles", R"({"id":"X","startTime":0.0,"path":"","atlasPath":"","emitter":"","layer":"","x":0.0,"y":0.0,"scale":1.0,"rotation":0.0})"},
        {"Quillmark.Player.Commands.Scene2D.Video", R"({"id":"X","startTime":0.0,"path":"","layer":""})"},
        {"Quillmark.Player.Commands.QTE.Count", R"({"id":"X","startTime":0.0,"count":0,"time":0.0,"nextID":"","failID":""})"},
        {"Quillmark.Player.Commands.QTE.Rythm", R"({"id":"X","startTime":0.0,"speed":0.0,"width":0.0,"height":0.0,"bkgImg":"","markX":0.0,"markImg":"","frames":[],"frameColor":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},"framePassColor":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},"frameFailColor":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},"nextID":"","failID":""})"},
        {"Quillmark.Player.Commands.Experimental.TextBoxLeftMargin", R"({"id":"X","startTime":0.0,"value":0.0})"},
        {"Quillmark.Player.Commands.Audio.PlayAmbient", R"({"id":"X","startTime":0.0,"name":"","fadeTime":0.0})"},
        {"Quillmark.Player.Commands.Audio.StopAmbient", R"({"id":"X","startTime":0.0,"fadeTime":0.0})"},
        {"Quillmark.Player.Commands.Audio.PlayBGM", R"({"id":"X","startTime":0.0,"name":"","fadeTime":0.0})"},
        {"Quillmark.Player.Commands.Audio.StopBGM", R"({"id":"X","startTime":0.0,"fadeTime":0.0})"},
        {"Quillmark.Player.Commands.Audio.PlaySFX", R"({"id":"X","startTime":0.0,"name":""})"},
        {"Quillmark.Player.Commands.Audio.StopAllSFX", R"({"id":"X","startTime":0.0,"name":""})"},
        {"Quillmark.Player.Commands.Audio.PlayVoice", R"({"id":"X","startTime":0.0,"name":""})"},
        {"Quillmark.Player.Commands.Audio.StopAllVoices", R"({"id":"X","startTime":0.0,"name":""})"},
};

// Takes each row through create, write, read and write again, then checks in the other direction,
// from registry to table. Apart from the id the rows hold default values; the round trip of
// changed values is the job of ValuesRoundTripThroughJsonWithTypeMarkers.
TEST(Commands, EveryClassIsCreatedByNameWithItsDefaultsAndRoundTrips) {
    // Holds descriptors by address. This works because the objects of one class share one
    // descriptor, which the address comparison inside the loop confirms for each row.
    std::set<const RecordInfo*> covered;
    for (auto& g : kCatalogue) {
        SCOPED_TRACE(g.storedName);
        auto record = RecordRegistry::Create(g.storedName);
        // A failed ASSERT leaves the whole test, not just this round of the loop, so the rows
        // after it are not tried and the registry walk does not run.
        ASSERT_TRUE(record);
        // The registry hands out records of any kind, so the cast proves that the class derives
        // from Command and gives access to id.
        auto* command = dynamic_cast<Command*>(record.get());
        ASSERT_TRUE(command);
        EXPECT_EQ(record->recordInfo().storedName, g.storedName);
        EXPECT_EQ(command->id.size(), 36u);  // a fresh GUID by default
        // The generated id is different for each object, so it is replaced by a fixed one before
        // the text can be compared with the table.
        command->id = "X";
        std::string text = RecordToJsonText(record.get());
        EXPECT_EQ(text, g.json);
        // The text has no type marker here, so the descriptor passed in is what tells the reader
        // which class to build.
        auto back = RecordFromJsonText(text, record->recordInfo());
        ASSERT_TRUE(back);
        EXPECT_EQ(&back->recordInfo(), &record->recordInfo());
        EXPECT_EQ(RecordToJsonText(back.get()), g.json);
        covered.insert(&record->recordInfo());
    }
    // The table covers every command class that a file can name.
    for (auto* info : RecordRegistry::All()) {
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test. Create gives nothing for abstract bases such as MoveObject, so those need no row.
        if (info->IsA(Command::Info()) && info->Create() &&
            info->storedName.rfind(kCommandNamespacePrefix, 0) == 0) {
            // Fails for a command that is registered under the prefix but has no row, and prints
            // its name. A new command class therefore needs an entry in kCatalogue.
            EXPECT_TRUE(covered.count(info)) << info->storedName;
        }
    }
}

// A list of commands as chapter data holds them.
struct Script : Record {
    // Entries are held through the base class and may be null. Their concrete classes reach the
    // JSON text only through type markers.
    std::vector<std::shared_ptr<Command>> commands;
    PLAYER_RECORD(Script)
};
// Ties the JSON name to the member, which is what lets the generic reader and writer handle this
// list.
PLAYER_DEFINE_RECORD(Script, "", Record) { r.field("commands", &Script::commands); }

// Builds one list of different commands with values away from their defaults, writes it, reads it
// and writes it again. Comparing the two texts covers fields of every entry, and the casts
// afterwards confirm that the entries came back as their own classes.
TEST(Commands, ValuesRoundTripThroughJsonWithTypeMarkers) {
    auto move = std::make_shared<MoveObjectXY>();
    move->id = "m";
    move->startTime = 1.25f;
    move->objectID = "hero";
    move->time = 0.5f;
    move->easing = Easing::BounceOut;
    move->scale = 2.0f;
    auto vars = std::make_shared<SetObjectVars>();
    // The keys go in as z, then a, so a container or writer that sorted them would be noticed when
    // the first key is checked below.
    vars->variables.insert("z", "1");
    vars->variables.insert("a", "2");
    auto arrow = std::make_shared<TextArrow>();
    // The elements are nested records held by pointer, so each one has to be created before its
    // Key and Value can be set.
    arrow->characters.push_back(std::make_shared<TextArrow::kvp>());
    arrow->characters[0]->Key = "k";
    arrow->characters[0]->Value = "v";
    auto rythm = std::make_shared<Rythm>();
    rythm->frames = {"f1", "f2"};
    // Only the green part of one of the three colours changes; the others keep their 1.0 and must
    // still do so after reading.
    rythm->framePassColor->g = 0.5f;
    auto choice = std::make_shared<PremiumChoice>();
    choice->text = "Buy";
    choice->purchaseID = "gem";
    auto shake = std::make_shared<ShakeCamera>();
    shake->layers = {"bg", "fg"};
    Script script;
    // The null at the end checks that an empty slot is written and read as one instead of being
    // dropped, which would leave 6 entries instead of 7.
    script.commands = {move, vars, arrow, rythm, choice, shake, nullptr};
    JsonWriteOptions marked;
    // Needed because the list is declared as holding Command, which cannot be created itself. The
    // marker names the class to build for each entry.
    marked.typeMarker = true;
    std::string text = RecordToJsonText(&script, marked);
    auto back = FromJsonText<Script>(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->commands.size(), 7u);
    // Text equality reaches the entries that are not cast and inspected below, such as the arrow's
    // pairs, the frames and the camera layers.
    EXPECT_EQ(RecordToJsonText(back.get(), marked), text);
    // Index 0 is move; the indexes used below follow the order in which script.commands was
    // filled.
    auto* m = dynamic_cast<MoveObjectXY*>(back->commands[0].get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->startTime, 1.25f);
    EXPECT_EQ(m->easing, Easing::BounceOut);
    auto* v = dynamic_cast<SetObjectVars*>(back->commands[1].get());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->variables.begin()->first, "z");  // stored order kept
    auto* p = dynamic_cast<PremiumChoice*>(back->commands[4].get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->purchaseID, "gem");
    EXPECT_EQ(back->commands[6], nullptr);
}

// Reading starts from a constructed object and overwrites just the fields present in the text.
// That matters for defaults other than zero, such as a scale or colour of 1.0, which would
// otherwise turn into 0 when a file leaves them out.
TEST(Commands, OmittedFieldsKeepTheirConstructorDefaults) {
    // startTime and x are given as whole numbers, which must be accepted for float fields: 2
    // becomes 2.0f and 3 becomes 3.0f.
    auto move = FromJsonText<MoveObjectXY>(R"({"id":"a","startTime":2,"x":3})");
    EXPECT_EQ(move->id, "a");
    EXPECT_EQ(move->startTime, 2.0f);
    EXPECT_EQ(move->x, 3.0f);
    EXPECT_EQ(move->scale, 1.0f);
    EXPECT_EQ(move->easing, Easing::Linear);
    auto color = FromJsonText<SetObjectColor>(R"({"objectID":"o"})");
    // No id was given, so the GUID made by the constructor stays in place.
    EXPECT_EQ(color->id.size(), 36u);
    EXPECT_EQ(color->r, 1.0f);
    EXPECT_EQ(color->g, 1.0f);
    EXPECT_EQ(color->b, 1.0f);
    EXPECT_EQ(color->saturation, 1.0f);
    // One colour part given, the rest omitted: r becomes 0.5 while saturation stays 1.0.
    auto camera = FromJsonText<CameraColor>(R"({"r":0.5})");
    EXPECT_EQ(camera->r, 0.5f);
    EXPECT_EQ(camera->saturation, 1.0f);
    auto transition = FromJsonText<ObjectTransition>(R"({"objectID":"o"})");
    // Fade is the value written as 2 in the catalogue row of this class, so the default is not the
    // enum's zero value.
    EXPECT_EQ(transition->type, ObjectTransition::Type::Fade);
    auto animate = FromJsonText<AnimateObject>("{}");
    EXPECT_EQ(animate->weight, 1.0f);
    auto ids = FromJsonText<MoveCameraIDS>(R"({"targetID":"t"})");
    EXPECT_EQ(ids->scale, 1.0f);
    // Each command has colours of its own.
    auto r1 = FromJsonText<Rythm>(R"({"frameColor":{"r":0}})");
    // The rule holds one level down as well: in r1 the nested colour gets r 0 and keeps g 1. r2,
    // read after it, still has r 1, so the default colour object was not shared and changed.
    auto r2 = FromJsonText<Rythm>("{}");
    EXPECT_EQ(r1->frameColor->r, 0.0f);
    EXPECT_EQ(r1->frameColor->g, 1.0f);
    EXPECT_EQ(r2->frameColor->r, 1.0f);
    // Compares the pointers, not the colours: the values are equal, but the two commands must own
    // separate objects.
    EXPECT_NE(r1->framePassColor, r2->framePassColor);
    // Unknown names are skipped; names are case-sensitive.
    auto text = FromJsonText<Text>(R"({"Text":"no","text":"yes","extra":1})");
    // The key Text comes first and differs from the field only in case. It must neither fill the
    // field nor stop the reader from getting to text.
    EXPECT_EQ(text->text, "yes");
    // An easing number outside the curves is kept as it is (and eases linearly).
    auto fade = FromJsonText<Fade>(R"({"easing":99})");
    // 99 has no enumerator, so the value is compared as a number.
    EXPECT_EQ(static_cast<int32_t>(fade->easing), 99);
}

// LegacyFix folds the old one-way fades into Fade plus the outTransition flag. FadeOut becomes
// Fade with the flag set, FadeIn becomes Fade with the flag untouched, and other types pass
// through unchanged, including numbers without an enumerator such as 42.
TEST(Commands, LegacyFixOfObjectTransition) {
    using T = ObjectTransition::Type;
    struct Case {
        // Type and flag before the fix; the two members after them are the values expected once it
        // has run.
        T stored;
        bool storedOut;
        T type;
        bool out;
    } cases[] = {
        {T::FadeOut, false, T::Fade, true},
        {T::FadeIn, false, T::Fade, false},
        {T::FadeIn, true, T::Fade, true},  // outTransition stays as stored
        {T::Fade, false, T::Fade, false},
        {T::Blur, true, T::Blur, true},
        {T::WipeRight, false, T::WipeRight, false},
        {static_cast<T>(42), false, static_cast<T>(42), false},
    };
    for (auto& c : cases) {
        auto t = std::make_shared<ObjectTransition>();
        t->type = c.stored;
        t->outTransition = c.storedOut;
        // Calls through the LegacyCommand interface, as code would that knows only that a command
        // may need updating.
        LegacyCommand& legacy = *t;
        std::shared_ptr<Command> fixed = legacy.LegacyFix();
        // The fix works in place and returns the same object, so pointers already held to the
        // command see the new values.
        EXPECT_EQ(fixed.get(), t.get());  // the command itself
        // Prints the stored type as a number, which also identifies the row whose value has no
        // name.
        EXPECT_EQ(t->type, c.type) << static_cast<int>(c.stored);
        EXPECT_EQ(t->outTransition, c.out) << static_cast<int>(c.stored);
    }
    // Read from a file: type 1 is FadeOut.
    auto read = std::static_pointer_cast<ObjectTransition>(
        RecordFromJsonText(R"({"$type":"Quillmark.Player.Commands.Scene2D.ObjectTransition","type":1})", Command::Info()));
    // Updating is a step apart from reading: the last check of this test shows that a FadeOut is
    // still FadeOut once it has been read.
    read->LegacyFix();
    EXPECT_EQ(read->type, ObjectTransition::Type::Fade);
    EXPECT_TRUE(read->outTransition);
    // Only the type of the argument matters for the name; a nested enum is joined to its outer
    // class by a plus sign, as nested records are.
    EXPECT_EQ(DescribeEnum(ObjectTransition::Type{}).fullName,
              "Quillmark.Player.Commands.Scene2D.ObjectTransition+Type");
    // An enum may also be given by name, and there case is ignored, unlike the names of fields.
    EXPECT_EQ(FromJsonText<ObjectTransition>(R"({"type":"fadeout"})")->type, ObjectTransition::Type::FadeOut);
}

// Covers how the registry treats classes that are not plain top-level commands: nested records are
// found under Outer+Inner, while abstract bases have a descriptor but neither a stored name nor a
// way to be created.
TEST(Commands, NestedRecordsAndAbstractBases) {
    EXPECT_EQ(RecordRegistry::Find("Quillmark.Player.Commands.UI.TextArrow+kvp"), &TextArrow::kvp::Info());
    EXPECT_EQ(RecordRegistry::Find("Quillmark.Player.Commands.QTE.Rythm+Color"), &Rythm::Color::Info());
    for (auto* info : {&Command::Info(), &MetaCommand::Info(), &WaitingCommand::Info(), &MoveObject::Info(),
                       &MoveCamera::Info(), &PlayCommand::Info()}) {
        // Create returns an empty result for an abstract class, which the registry walk in the
        // first test uses as its filter.
        EXPECT_FALSE(info->Create()) << info->shortName;
        EXPECT_TRUE(info->storedName.empty()) << info->shortName;
    }
    // MoveObject exists as a class, yet asking for it by a full name gives the same empty result
    // as the unknown name on the next line.
    EXPECT_FALSE(RecordRegistry::Create("Quillmark.Player.Commands.Scene2D.MoveObject"));
    EXPECT_FALSE(RecordRegistry::Create("Quillmark.Player.Commands.Removed"));
    // Choice's text and purchase id are properties: the packed format puts them after the fields.
    auto& choice = Choice::Info();
    EXPECT_TRUE(choice.Find("text")->isProperty);
    EXPECT_TRUE(choice.Find("purchaseID")->isProperty);
    EXPECT_FALSE(choice.Find("label")->isProperty);
    // text must come after purchaseID as well as after the plain fields. Changing isProperty or
    // this order changes where the values sit in packed data.
    EXPECT_EQ(choice.sortedMembers.back()->name, "text");
    // The class name and the stored name differ here: ContentCommand is stored as Content.
    EXPECT_EQ(&ContentCommand::Info(), RecordRegistry::Find("Quillmark.Player.Commands.Content"));
    EXPECT_TRUE(ContentCommand::Info().IsA(MetaCommand::Info()));
}

// Derives straight from Command and is listed nowhere in the dispatch data, so it shows the answer
// for an unknown command.
struct Outside : Command {
    PLAYER_RECORD(Outside)
};
// Adds nothing to Choice. It shows that the dispatch lookup goes on to the base class when the
// class itself has no entry.
struct LaterChoice : Choice {
    PLAYER_RECORD(LaterChoice)
};
// An empty body declares no fields beyond those taken over from the base.
PLAYER_DEFINE_RECORD(Outside, "", Command) {}
PLAYER_DEFINE_RECORD(LaterChoice, "", Choice) {}

// Each row gives a command and the four answers expected for it. The flags are separate facts:
// Jump ends a segment without waiting, Choice waits without ending one, and Popup does both and
// adds a continuation event.
TEST(Commands, DispatchFacts) {
    using M = CommandModule;
    struct Case {
        std::shared_ptr<Command> command;
        // None means that no module applies the command. ContentCommand is such a case, as is
        // TextArrow, which still counts as waiting.
        M module;
        bool stop;
        // In this table the flag is set only for commands that also end the segment and wait:
        // Popup, Banner, AIChat and AIYesNoChat.
        bool continuation;
        bool waiting;
    } cases[] = {
        {std::make_shared<Jump>(), M::General, true, false, false},
        {std::make_shared<Expression>(), M::General, false, false, false},
        {std::make_shared<Condition>(), M::General, true, false, false},
        {std::make_shared<ContentCommand>(), M::None, false, false, false},
        {std::make_shared<Text>(), M::Content, false, false, false},
        {std::make_shared<HideText>(), M::Content, false, false, false},
        {std::make_shared<WaitInput>(), M::Content, true, false, true},
        {std::make_shared<Choice>(), M::Content, false, false, true},
        {std::make_shared<PremiumChoice>(), M::Content, false, false, true},
        {std::make_shared<Popup>(), M::Content, true, true, true},
        {std::make_shared<PopupYesNo>(), M::Content, true, false, true},
        {std::make_shared<Banner>(), M::Content, true, true, true},
        {std::make_shared<ChapterEnd>(), M::Content, true, false, true},
        {std::make_shared<JumpToChapter>(), M::Content, true, false, true},
        {std::make_shared<EpisodeEnd>(), M::Content, true, false, true},
        {std::make_shared<TextArrow>(), M::None, false, false, true},
        {std::make_shared<AIChat>(), M::Content, true, true, true},
        {std::make_shared<AIYesNoChat>(), M::Content, true, true, true},
        {std::make_shared<Zoom>(), M::SceneTransition, false, false, false},
        {std::make_shared<MoveObjectXY>(), M::Scene2D, false, false, false},
        {std::make_shared<MoveCameraIDS>(), M::Scene2D, false, false, false},
        {std::make_shared<Video>(), M::Scene2D, false, false, false},
        {std::make_shared<Count>(), M::TimedChoice, true, false, true},
        {std::make_shared<Rythm>(), M::TimedChoice, true, false, true},
        {std::make_shared<TextBoxLeftMargin>(), M::Experimental, false, false, false},
        {std::make_shared<StopAllVoices>(), M::Audio, false, false, false},
        {std::make_shared<StopBGM>(), M::Audio, false, false, false},
    };
    for (auto& c : cases) {
        // Labels the failures, since several rows expect the same values.
        const std::string& name = c.command->recordInfo().shortName;
        EXPECT_EQ(ApplyingModule(*c.command), c.module) << name;
        EXPECT_EQ(EndsSegment(*c.command), c.stop) << name;
        EXPECT_EQ(AddsContinuationEvent(*c.command), c.continuation) << name;
        EXPECT_EQ(IsWaitingCommand(*c.command), c.waiting) << name;
    }
    // Text and WaitInput share the Content module but differ in this flag, so it cannot be derived
    // from the module.
    EXPECT_TRUE(FindCommandDispatch(Text::Info())->recordedByBacklog);
    EXPECT_FALSE(FindCommandDispatch(WaitInput::Info())->recordedByBacklog);
    // A class outside the catalogue gets no module; a subclass of a listed one gets its base's.
    EXPECT_EQ(FindCommandDispatch(Record::Info()), nullptr);
    // FindCommandDispatch can return null, as just seen for Record, while ApplyingModule answers
    // None for a command without an entry.
    EXPECT_EQ(ApplyingModule(Outside()), M::None);
    EXPECT_EQ(ApplyingModule(LaterChoice()), M::Content);
    EXPECT_TRUE(IsWaitingCommand(LaterChoice()));
}

}  // namespace
}  // namespace player
