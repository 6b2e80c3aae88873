// The real chooser window, made in this process under Wine: its accessible object as screen
// readers reach it (WM_GETOBJECT for the client area), the default actions, the WinEvents it
// raises, and pointer hits on its drawn labels with real input.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/TorrentParser.h"
#include "platform/AnsiText_win.h"
#include "platform/Registry.h"
#include "platform/Translate.h"
#include "platform/Window_win.h"
#include "tests/support/AppMode_win.h"
#include "tests/support/FixedSystemVersion.h"
#include "tests/support/Process_win.h"
#include "tests/support/RecordingShell.h"
#include "ui/tests/TestTorrents_win.h"
#include "ui/Contrast_win.h"
#include "ui/TitleBar_win.h"
#include "ui/uMain_win.h"

namespace qv::test {
namespace {

// The test of Play's default action compares what the started player received with this exact
// text, so the path must reach it unchanged and as a single argument.
constexpr char kTorrent[] = "C:\\x\\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent";
// The tree test parses the value of "dn" as the release name and holds its own copy of that text;
// change the two together.
constexpr char kMagnet[] = "magnet:?xt=urn:btih:0123&dn=Some.Movie.2010.720p.BluRay.x264-GRP&tr=udp%3A%2F%2Fx";
// A remembered program that is gone: named by its file name.
constexpr char kGoneClient[] = "C:\\Program Files\\Fetcher\\Fetcher Torrent Client.exe";

// Child ids of the tree: texts in reading order, then the controls in tab order.
enum Child : long {
  // The ids run from kSelf = 0, the object itself, to kSize = 12, which is also the child count
  // that ExpectTree demands. A new child has to be put in at its place in the reading or tab
  // order, and that count raised.
  kSelf, kTags, kSite, kYear, kName, kPlay, kDownload, kSelectApp, kRemember, kCancel, kTranslateTo, kUnstarted, kSize
};

// Children are simple elements, named by a VT_I4 number; id 0 asks the same object about itself
// (CHILDID_SELF).
VARIANT ChildVariant(long id) {
  VARIANT child{};
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// Runs this thread's messages as the application's loop does, keys offered to the window first.
void Pump(DWORD ms) {
  // The unsigned difference of two tick counts stays right when the counter wraps: from 0xFFFFFFF0
  // to 0x00000010 it gives 32 ms. The body runs at least once, so even Pump(0) empties the queue.
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A quit message is dropped, so that a chooser that ends its loop on closing neither cuts
      // this wait short nor disturbs the windows made after it.
      if (message.message == WM_QUIT) continue;
      if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
        // The focused window may be a child, so the key is offered to its top-level window. The
        // message is passed by its address, which holds because SendMessage returns only after the
        // window has answered. A key reported as done is neither translated nor dispatched; a
        // message without a window has no root and takes the usual way.
        const HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (root != nullptr &&
            SendMessageA(root, WM_QV_PRETRANSLATE, 0, reinterpret_cast<LPARAM>(&message)) == kPreTranslateDone)
          continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // The pause lets other processes and the system post more messages before the next round, and
    // keeps the wait from using a whole processor.
    Sleep(5);
  } while (GetTickCount() - start < ms);
}

// The condition is tested before anything is pumped, so one that holds already returns at once.
// After that it is tested about every 20 ms, and false means that it still did not hold after the
// time-out. The condition must not block, since no messages run meanwhile.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Pump(20);
  }
  return true;
}

std::wstring Wide(const std::string& text) { return AnsiToWide(text); }
// A parsed text as a reader hears it: without blanks at its ends.
std::wstring Trimmed(const std::string& text) {
  // Blanks inside the text stay: for "  A B " the first non-blank is at 2 and the last at 4, so
  // three characters from 2 are kept. A text of blanks alone finds no first character and gives an
  // empty string.
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? L"" : Wide(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A BSTR owned for a scope.
class Text {
 public:
  // SysFreeString accepts null, so a Text that was never filled needs no check.
  ~Text() { SysFreeString(text_); }
  // For one call per object: the callee writes a new pointer here without freeing an earlier one.
  BSTR* Out() { return &text_; }
  // The length comes from the BSTR itself, not from a terminating zero. A null BSTR, the usual
  // answer for a property that a child lacks, reads as an empty string, so the tests treat "none"
  // and "empty" alike.
  std::wstring Value() const { return text_ != nullptr ? std::wstring(text_, SysStringLen(text_)) : std::wstring(); }

 private:
  BSTR text_ = nullptr;
};

// What a reader learns about one child in one pass. The place is in screen coordinates, with right
// and bottom just outside it as in any RECT.
struct Seen {
  long role = 0, state = 0;
  std::wstring name, description, action;
  RECT place{};
};

// Role, state and location must answer S_OK for each child asked. The results of the three text
// calls are not checked, because a child without such a text may say so with another code; its
// string is then empty, and the caller compares that.
Seen Read(IAccessible& object, long id) {
  Seen seen;
  const VARIANT child = ChildVariant(id);
  VARIANT value{};
  EXPECT_EQ(object.get_accRole(child, &value), S_OK);
  seen.role = value.lVal;
  EXPECT_EQ(object.get_accState(child, &value), S_OK);
  seen.state = value.lVal;
  Text name, description, action;
  object.get_accName(child, name.Out());
  object.get_accDescription(child, description.Out());
  object.get_accDefaultAction(child, action.Out());
  seen.name = name.Value();
  seen.description = description.Value();
  seen.action = action.Value();
  long left = 0, top = 0, width = 0, height = 0;
  EXPECT_EQ(object.accLocation(&left, &top, &width, &height, child), S_OK);
  // accLocation answers with a width and a height, so a left of 16 and a width of 297 become the
  // edges 16 and 313.
  seen.place = {left, top, left + width, top + height};
  return seen;
}

// Holds one chooser at a time, together with the process-wide state it reads: command line,
// language and fMain. A test calls Start, and before it calls Start again it resets form_ and
// pumps, so that the messages of the old window are gone before the new one is made.
class InProcessChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    // A choice remembered by an earlier run or test would change what the window shows, so each
    // test begins without the program's settings key.
    SeamDefault<RegistryBackend>().DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane");
  }
  void TearDown() override {
    form_.reset();
    Pump(50);
    fMain = nullptr;
    TextDomain("");
    UseLanguage("");
    // Start points __argv into strings that belong to this fixture. The saved values go back
    // before the fixture is destroyed, otherwise the globals would point to freed memory.
    __argc = savedArgc_;
    __argv = savedArgv_;
  }

  // Makes and shows the chooser as the launcher does for this argument and language, and for
  // the remembered program that could not be started, if any.
  void Start(const std::string& argument, const std::string& language = "en", const std::string& unstarted = {}) {
    // The argument is copied into a member because __argv keeps a bare pointer to its characters,
    // which must stay valid while the window lives. The array ends in a null pointer as argv does;
    // __argc counts the program and the argument, but not that end mark.
    argument_ = argument;
    arguments_ = {__argv[0], argument_.data(), nullptr};
    __argc = 2;
    __argv = arguments_.data();
    // Language and text domain are set before the form is made, so that texts looked up during its
    // construction already come from the right catalogue.
    UseLanguage(language);
    TextDomain("quorvane");
    form_ = std::make_unique<TfMain>(unstarted);
    // The global is set before Create and Show, so that code they reach through fMain finds this
    // form.
    fMain = form_.get();
    form_->Create();
    form_->Show();
    Pump(100);
    // The controls are drawn, so the keyboard focus belongs to the window itself, and the tests
    // that post keys or read the focus need it there. A failed ASSERT leaves just this helper,
    // which is why callers wrap Start in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Window(); }));
  }

  // Null once form_ has been reset. After the user's action closes the window, form_ still exists,
  // and the caller asks IsWindow to learn whether the handle lives.
  HWND Window() const { return form_ != nullptr ? form_->Window() : nullptr; }

  // The object a reader gets: through WM_GETOBJECT for the client area.
  IAccessible* Accessible() {
    // WM_GETOBJECT answers with a positive number that ObjectFromLresult turns into an interface
    // pointer, the same way a reader in another process goes. If that fails, the failure is
    // recorded and the form's own object is returned, so the test can go on. The callers release
    // the object when done.
    IAccessible* object = nullptr;
    const LRESULT answer = SendMessageA(Window(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    EXPECT_GT(answer, 0) << "the window gives no accessible object";
    if (answer > 0 && SUCCEEDED(ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object))))
      return object;
    ADD_FAILURE() << "the answer to WM_GETOBJECT does not unmarshal";
    return form_->AccessibleObject();
  }

  // Turns a place of the design (left, top, width, height) into screen pixels: first scaled to the
  // screen's DPI, then moved by the origin of the window's client area.
  RECT ScreenDesign(const Bounds& design) const {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const Bounds scaled = ScaleToDpi(design, dpi);
    RECT rect{scaled.left, scaled.top, scaled.Right(), scaled.Bottom()};
    // The count of 2 makes MapWindowPoints treat the RECT as its two corner points; the null
    // target stands for the screen.
    MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  // Members are destroyed in reverse order, so the form would outlive the argument strings
  // declared after it. TearDown resets it explicitly and so keeps the strings alive for as long as
  // the form needs them.
  std::unique_ptr<TfMain> form_;
  std::string argument_;
  std::vector<char*> arguments_;
  // Read when the fixture is constructed, before Start can change the globals; gtest makes a new
  // fixture object for each test.
  int savedArgc_ = __argc;
  char** savedArgv_ = __argv;
};

// One row for ExpectTree. The two state masks need not cover everything: a bit in neither of them
// is not checked.
struct Expected {
  long child;
  long role;
  std::wstring name;
  long states;     // all of these
  long notStates;  // none of these
  std::wstring action;
};

// The list may hold just some of the children; the count is checked for the whole tree, the other
// properties for the listed rows. The tip must be the description of kRemember, and other listed
// rows must have none. A failed ASSERT here ends this helper but not the calling test.
void ExpectTree(IAccessible& object, const std::vector<Expected>& expected, const std::wstring& tip) {
  long count = 0;
  ASSERT_EQ(object.get_accChildCount(&count), S_OK);
  // The twelve children, ids 1 to 12; the object itself is not counted.
  ASSERT_EQ(count, 12);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.child);
    const Seen seen = Read(object, e.child);
    EXPECT_EQ(seen.role, e.role);
    EXPECT_EQ(seen.name, e.name);
    // The whole mask must be present, not just one bit of it: focusable and focused make 0x100004,
    // and a state of 0x100000 leaves 0x100000, which fails.
    EXPECT_EQ(seen.state & e.states, e.states) << std::hex << seen.state;
    EXPECT_EQ(seen.state & e.notStates, 0) << std::hex << seen.state;
    EXPECT_EQ(seen.action, e.action);
    EXPECT_EQ(seen.description, e.child == kRemember ? tip : L"");
  }
}

constexpr long kFocusable = STATE_SYSTEM_FOCUSABLE, kFocused = STATE_SYSTEM_FOCUSED, kInvisible = STATE_SYSTEM_INVISIBLE;

// Gives the state bit to demand, not a yes or no: an empty text must be marked invisible, while
// any other text gives 0, which demands nothing.
long Shown(const std::string& text) { return text.empty() ? kInvisible : 0; }

TEST_F(InProcessChooser, TreeNamesEveryControlAsShownForATorrentAndAMagnetLink) {
  for (const char* argument : {kTorrent, kMagnet}) {
    SCOPED_TRACE(argument);
    // The chooser gets the whole argument, but the parser needs the release name: for the magnet
    // link that is its "dn" value, for the torrent the path itself. The expected texts come from
    // the same parser, so this test checks how they are shown and not how they are parsed.
    const std::string source = std::string(argument) == kMagnet ? "Some.Movie.2010.720p.BluRay.x264-GRP" : kTorrent;
    std::string cleanName, title, tags, year, site;
    ParseTorrentName(source, cleanName, title, tags, year, site);
    ASSERT_NO_FATAL_FAILURE(Start(argument));
    IAccessible* object = Accessible();
    ASSERT_NE(object, nullptr);
    // Here the list is complete, the object and its twelve children. Rows whose text depends on
    // the parsed name use Shown, so an empty part must be hidden; the site offers "Open" only when
    // there is a site.
    const std::vector<Expected> expected{
        {kSelf, ROLE_SYSTEM_CLIENT, L"Please select an action for the torrent file", kFocusable, 0, L""},
        {kTags, ROLE_SYSTEM_STATICTEXT, Trimmed(tags), STATE_SYSTEM_READONLY | Shown(tags), kFocusable, L""},
        {kSite, ROLE_SYSTEM_LINK, Trimmed(site), STATE_SYSTEM_LINKED | Shown(site), kFocusable, site.empty() ? L"" : L"Open"},
        {kYear, ROLE_SYSTEM_STATICTEXT, Trimmed(year), Shown(year), kFocusable, L""},
        {kName, ROLE_SYSTEM_STATICTEXT, Trimmed(cleanName), 0, kInvisible | kFocusable, L""},
        {kPlay, ROLE_SYSTEM_PUSHBUTTON, L"Play & Download, by Zantrope", kFocusable | kFocused, kInvisible, L"Press"},
        {kDownload, ROLE_SYSTEM_PUSHBUTTON, L"Download only, by another app. Click to select", kFocusable, kFocused,
         L"Press"},
        {kSelectApp, ROLE_SYSTEM_PUSHBUTTON, L"Select the download client", kFocusable, kFocused, L"Press"},
        {kRemember, ROLE_SYSTEM_CHECKBUTTON, L"Remember my choice", kFocusable, kFocused | STATE_SYSTEM_CHECKED,
         L"Check"},
        {kCancel, ROLE_SYSTEM_PUSHBUTTON, L"Cancel", kFocusable, kFocused, L"Press"},
        {kTranslateTo, ROLE_SYSTEM_LINK, L"Translate to", kInvisible, kFocusable, L""},
        {kUnstarted, ROLE_SYSTEM_STATICTEXT, L"", kInvisible, kFocusable, L""},
        {kSize, ROLE_SYSTEM_STATICTEXT, L"", kInvisible, kFocusable, L""},  // no file there, no length given
    };
    ExpectTree(*object, expected,
               L"Hold Shift while opening to see this window again.\n"
               L"To change the remembered choice, open Quorvane settings in the Start menu.");

    // Places on the screen where the controls are drawn, and hit tests that find them there.
    const struct {
      long child;
      // In design units, left, top, width and height. The button's place is built up from its
      // panel: 328 + 1 + 264 = 593 across and 128 + 1 + 44 = 173 down, so it lies inside the
      // Download panel, which spans 328 to 625 and 128 to 193.
      Bounds design;
    } places[] = {{kPlay, {16, 128, 297, 65}}, {kDownload, {328, 128, 297, 65}},
                  {kSelectApp, {328 + 1 + 264, 128 + 1 + 44, 27, 17}}, {kRemember, {16, 213, 229, 17}},
                  {kCancel, {549, 205, 78, 25}}, {kName, {16, 24, 610, 97}}};
    for (const auto& place : places) {
      SCOPED_TRACE(place.child);
      const RECT seen = Read(*object, place.child).place;
      const RECT drawn = ScreenDesign(place.design);
      EXPECT_TRUE(EqualRect(&seen, &drawn)) << seen.left << "," << seen.top << " " << seen.right << "," << seen.bottom;
      VARIANT hit{};
      // The centre of the Download panel, near 476 across, misses the select button, which begins
      // at 593, so the panel must answer there. At the button's own centre both overlap, and the
      // button has to win.
      EXPECT_EQ(object->accHitTest((seen.left + seen.right) / 2, (seen.top + seen.bottom) / 2, &hit), S_OK);
      EXPECT_EQ(hit.vt, VT_I4);
      EXPECT_EQ(hit.lVal, place.child);
    }
    VARIANT focus{};
    EXPECT_EQ(object->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, kPlay);
    // The tree's order is the tab order after the texts.
    VARIANT next{};
    EXPECT_EQ(object->accNavigate(NAVDIR_NEXT, ChildVariant(kPlay), &next), S_OK);
    EXPECT_EQ(next.lVal, kDownload);
    // The reference goes before the form does, and the pump then clears the messages left over
    // from this window before the next argument opens another.
    object->Release();
    form_.reset();
    Pump(50);
  }
}

// The German texts are written out here instead of being looked up with Tr. If the lookup gave a
// wrong text, window and expectation would otherwise agree on it and the test would pass.
TEST_F(InProcessChooser, GermanTreeReadsTheTranslatedNamesActionsAndTip) {
  ASSERT_NO_FATAL_FAILURE(Start(kTorrent, "de"));
  IAccessible* object = Accessible();
  ASSERT_NE(object, nullptr);
  const std::vector<Expected> expected{
      {kPlay, ROLE_SYSTEM_PUSHBUTTON, L"Abspielen & Laden, mit Zantrope", kFocusable | kFocused, 0, L"Dr\u00FCcken"},
      {kDownload, ROLE_SYSTEM_PUSHBUTTON, L"Nur herunterladen, mit anderer App \u2013 hier w\u00E4hlen", kFocusable,
       kFocused, L"Dr\u00FCcken"},
      {kSelectApp, ROLE_SYSTEM_PUSHBUTTON, L"Download-Programm ausw\u00E4hlen", kFocusable, 0, L"Dr\u00FCcken"},
      {kRemember, ROLE_SYSTEM_CHECKBUTTON, L"Meine Auswahl merken", kFocusable, STATE_SYSTEM_CHECKED, L"Aktivieren"},
      {kCancel, ROLE_SYSTEM_PUSHBUTTON, L"Abbrechen", kFocusable, 0, L"Dr\u00FCcken"},
      {kTranslateTo, ROLE_SYSTEM_LINK, L"\u00DCbersetzen in", kInvisible, 0, L""},
  };
  ExpectTree(*object, expected,
             L"Halten Sie beim \u00D6ffnen die Umschalttaste gedr\u00FCckt, um dieses Fenster wieder zu sehen.\n"
             L"Ihre gemerkte Auswahl \u00E4ndern Sie in \u201EQuorvane-Einstellungen\u201C im Startmen\u00FC.");
  object->Release();
}

// The languages with a catalogue of the build.
const char* const kCatalogueLanguages[] = {"de", "fr", "es", "it", "pt_BR", "ru", "uk", "pl", "nl", "tr", "ja", "zh_CN", "ko"};

// A caption's text as shown: "&&" is one ampersand; runs of blanks read as one.
std::wstring AsRead(const std::string& caption) {
  // For "Play && Download" the first ampersand is skipped and the second kept, giving "Play &
  // Download". A single "&" stays as it is, so this suits captions without accelerator marks. A
  // blank is dropped when the text so far already ends in one.
  std::string text;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') ++i;
    if (caption[i] == ' ' && !text.empty() && text.back() == ' ') continue;
    text += caption[i];
  }
  return Wide(text);
}

// In every language a reader hears the texts that the catalogue gives, not English ones.
TEST_F(InProcessChooser, EveryCatalogueNamesTheControlsInItsLanguage) {
  // Thirteen languages with two arguments each make 26 windows, one after the other.
  for (const char* language : kCatalogueLanguages) {
    for (const char* argument : {kTorrent, kMagnet}) {
      SCOPED_TRACE(std::string(language) + " " + argument);
      ASSERT_NO_FATAL_FAILURE(Start(argument, language));
      // Tr gives back the English text when it finds no translation. Without this check a missing
      // catalogue would compare English with English and pass.
      ASSERT_NE(Tr("Cancel"), "Cancel") << "no catalogue for " << language;
      IAccessible* object = Accessible();
      ASSERT_NE(object, nullptr);
      const std::wstring play = AsRead(Tr("Play && Download")) + L", " + AsRead(Tr("by Zantrope"));
      // The prefix "by " ends in a blank and another is added, as the window's caption has it;
      // AsRead reduces the two to the single blank that a reader gets.
      const std::wstring download =
          AsRead(Tr("Download only")) + L", " + AsRead(Tr("by ") + " " + Tr("another app. Click to select"));
      const std::wstring press = Wide(Tr("Press"));
      const std::vector<Expected> expected{
          {kSelf, ROLE_SYSTEM_CLIENT, Wide(Tr("Please select an action for the torrent file")), kFocusable, 0, L""},
          {kPlay, ROLE_SYSTEM_PUSHBUTTON, play, kFocusable | kFocused, 0, press},
          {kDownload, ROLE_SYSTEM_PUSHBUTTON, download, kFocusable, kFocused, press},
          {kSelectApp, ROLE_SYSTEM_PUSHBUTTON, Wide(Tr("Select the download client")), kFocusable, 0, press},
          {kRemember, ROLE_SYSTEM_CHECKBUTTON, Wide(Tr("Remember my choice")), kFocusable, STATE_SYSTEM_CHECKED,
           Wide(Tr("Check"))},
          {kCancel, ROLE_SYSTEM_PUSHBUTTON, Wide(Tr("Cancel")), kFocusable, 0, press},
          {kTranslateTo, ROLE_SYSTEM_LINK, Trimmed(Tr("Translate to ")), kInvisible, 0, L""},
      };
      ExpectTree(*object, expected,
                 Wide(Tr("Hold Shift while opening to see this window again.\n"
                         "To change the remembered choice, open Quorvane settings in the Start menu.")));
      object->Release();
      form_.reset();
      Pump(50);
    }
  }
}

// Records the WinEvents of this process for a scope (they arrive with the messages).
class EventRecorder {
 public:
  EventRecorder() {
    // The hook's callback carries no pointer of the caller's, so it finds the recorder through
    // this static member. That allows one recorder at a time, and the pointer must be set before
    // the hook can deliver anything.
    recorder_ = this;
    // Out of context means that the events are queued to this thread and reach Record while it
    // pumps; an event just raised is not in the list before that. The process id keeps other
    // programs' events out, and thread 0 takes in all threads of this process.
    hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Record, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  }
  ~EventRecorder() {
    // The hook goes first, so that no new event is taken once the pointer is cleared.
    UnhookWinEvent(hook_);
    recorder_ = nullptr;
  }
  // True if the pair came at any time since the recorder was made; neither its order nor its
  // number is checked.
  bool Saw(DWORD event, long child) const {
    for (const auto& [e, c] : events_)
      if (e == event && c == child) return true;
    return false;
  }

 private:
  static void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
    // Events of the client object carry the child ids of the tree. Those about the window frame,
    // the caret or the pointer use other object ids and would be mistaken for children.
    if (recorder_ != nullptr && object == OBJID_CLIENT) recorder_->events_.emplace_back(event, child);
  }
  static inline EventRecorder* recorder_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<std::pair<DWORD, long>> events_;
};

TEST_F(InProcessChooser, CheckingRememberByItsDefaultActionChangesItsStateAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(Start(kTorrent));
  IAccessible* object = Accessible();
  ASSERT_NE(object, nullptr);
  EventRecorder events;
  // The box starts unchecked, so the first action checks it and the second clears it again; the
  // order of the two values matters.
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked);
    EXPECT_EQ(object->accDoDefaultAction(ChildVariant(kRemember)), S_OK);
    // The action may take effect after the call has returned, through a message, so the state is
    // awaited and not read at once.
    ASSERT_TRUE(PumpUntil([&] { return form_->RememberChecked() == checked; }));
    const Seen seen = Read(*object, kRemember);
    EXPECT_EQ((seen.state & STATE_SYSTEM_CHECKED) != 0, checked);
    EXPECT_EQ(seen.action, checked ? L"Uncheck" : L"Check");
  }
  EXPECT_TRUE(events.Saw(EVENT_OBJECT_STATECHANGE, kRemember));
  // Nothing else happened: the window stays, Play keeps the focus.
  EXPECT_TRUE(IsWindow(Window()));
  VARIANT focus{};
  object->get_accFocus(&focus);
  EXPECT_EQ(focus.lVal, kPlay);
  object->Release();
}

TEST_F(InProcessChooser, PlayDefaultActionLaunchesThePlayerAndTheObjectOutlivesTheWindowSafely) {
  // The player beside this program, as vlc.exe lies beside quorvane.exe.
  const std::string player = BuildDir() + "vlc.exe";
  // A recorder program takes the player's place under its name; FALSE lets the copy replace one
  // left by an earlier run.
  ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), player.c_str(), FALSE));
  // A record left from before would be read as the answer of this run even if nothing had been
  // started.
  DeleteFileA((player + ".args").c_str());
  ScopedEnv recordBesideTheProgram("QV_RECORD_FILE", "");
  ASSERT_NO_FATAL_FAILURE(Start(kTorrent));
  IAccessible* object = Accessible();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->accDoDefaultAction(ChildVariant(kPlay)), S_OK);
  // The action runs after the answer, from the window's messages.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(Window()); })) << "the window did not close";
  const auto received = WaitForRecord(player + ".args");
  // Both files are removed before the assertion, so that a failure leaves no false player beside
  // the program for other tests.
  DeleteFileA(player.c_str());
  DeleteFileA((player + ".args").c_str());
  ASSERT_TRUE(received.has_value()) << "the player was not started";
  EXPECT_EQ(*received, std::vector<std::string>{kTorrent});
  // A reader still holding the object gets an error, not a dead window.
  long count = 0;
  EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  Text name;
  EXPECT_EQ(object->get_accName(ChildVariant(kPlay), name.Out()), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(object->accDoDefaultAction(ChildVariant(kPlay)), CO_E_OBJNOTCONNECTED);
  object->Release();
}

TEST_F(InProcessChooser, TheTranslateLinkIsReachedAndOpenedFromTheKeyboard) {
  RecordingShell shell;
  // The recording shell is in place before the window opens, so the link's address ends up in a
  // list and no browser starts.
  UseShell use(shell);
  ASSERT_NO_FATAL_FAILURE(Start(kTorrent, "sv"));  // no Swedish catalogue: the link shows
  IAccessible* object = Accessible();
  ASSERT_NE(object, nullptr);
  EventRecorder events;
  SetForegroundWindow(Window());
  // Play has the focus at first and is child 5; the link is child 10. Five Tabs lead over
  // Download, the select button, the check box and Cancel to the link.
  for (int step = 0; step < 5; ++step) {
    PostMessageA(Window(), WM_KEYDOWN, VK_TAB, 0);
    // The bits of a real key release: a repeat count of 1, the key was down before (bit 30) and is
    // now going up (bit 31).
    PostMessageA(Window(), WM_KEYUP, VK_TAB, 0xC0000001);
    Pump(30);
  }
  EXPECT_TRUE(events.Saw(EVENT_OBJECT_FOCUS, kTranslateTo));
  const Seen link = Read(*object, kTranslateTo);
  // Three bits are masked and just one may remain: the link must have the focus and be neither
  // invisible nor off screen.
  EXPECT_EQ(link.state & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN),
            STATE_SYSTEM_FOCUSED)
      << "focused and scrolled into view";
  EXPECT_EQ(link.action, L"Open");
  PostMessageA(Window(), WM_KEYDOWN, VK_RETURN, 0);
  PostMessageA(Window(), WM_KEYUP, VK_RETURN, 0xC0000001);
  ASSERT_TRUE(PumpUntil([&] { return !shell.launches.empty(); }));
  EXPECT_EQ(shell.launches.front().file.find("/project/zantrope/invite") != std::string::npos, true)
      << shell.launches.front().file;
  // One more Tab wraps round to Play.
  PostMessageA(Window(), WM_KEYDOWN, VK_TAB, 0);
  Pump(50);
  VARIANT focus{};
  object->get_accFocus(&focus);
  // The children after the link, 11 and 12, are plain texts that take no focus, so the tab order
  // goes from 10 back to 5.
  EXPECT_EQ(focus.lVal, kPlay);
  object->Release();
}

// --- pointer hits with real input ------------------------------------------------------------

void Click(POINT at) {
  INPUT input[3]{};
  for (INPUT& one : input) {
    one.type = INPUT_MOUSE;
    // Absolute mouse input counts from 0 to 65535 across the primary screen, whatever its size. On
    // a screen 1024 wide, pixel 0 gives 0 and pixel 1023 gives 65535; dividing by the width less
    // one makes the last pixel reachable.
    one.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    one.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    one.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  }
  input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
  input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
  // Move, press and release are sent one at a time with a pump after each, so the window has
  // handled the pointer's arrival before the button goes down.
  for (INPUT& one : input) {
    SendInput(1, &one, sizeof one);
    Pump(60);
  }
}

TEST_F(InProcessChooser, ClicksOnTheTagsOverTheSiteLinkOrOnAnEmptySiteOpenNothing) {
  RecordingShell shell;
  UseShell use(shell);
  // Long tags reach far into the site link's place.
  ASSERT_NO_FATAL_FAILURE(Start("C:\\x\\Some.Film.2010.1080p.BluRay.DTS.x264.REMUX.HDR.DV.ATMOS-[A Release Group].torrent"));
  ASSERT_FALSE(form_->lSite.Caption().empty());
  ASSERT_FALSE(form_->lTags.Caption().empty());
  RECT overlap;
  ASSERT_TRUE(IntersectRect(&overlap, &form_->lTags.Bounds(), &form_->lSite.Bounds())) << "the tags must lie over the link";
  // The right edge of a RECT lies outside it, so two pixels to its left is still within both
  // labels, at the far end of the tags.
  POINT onTags{overlap.right - 2, (overlap.top + overlap.bottom) / 2};
  ClientToScreen(Window(), &onTags);
  Click(onTags);
  // gtest builds the streamed message only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(shell.launches.empty()) << "a click on the tags opened " << shell.launches.front().file;
  // Between the tags and the year the link still opens its search: clicks do reach it.
  const RECT site = form_->lSite.Bounds();
  // The middle of the part of the link that neither neighbour covers. With a link from 250 to 500,
  // tags ending at 300 and the next label starting at 450, it is (300 + 450) / 2 = 375.
  const LONG free = (std::max(form_->lTags.Bounds().right, site.left) + std::min(form_->lBy.Bounds().left, site.right)) / 2;
  POINT onLink{free, (site.top + site.bottom) / 2};
  ClientToScreen(Window(), &onLink);
  Click(onLink);
  // Exactly one launch in total, so the click on the tags has not opened anything late either.
  ASSERT_EQ(shell.launches.size(), 1u);
  EXPECT_NE(shell.launches.front().file.find("/search?q="), std::string::npos);
  form_.reset();
  Pump(50);

  shell.launches.clear();
  ASSERT_NO_FATAL_FAILURE(Start("C:\\x\\No.Site.Here.2010.torrent"));
  ASSERT_TRUE(form_->lSite.Caption().empty());
  const RECT emptySite = form_->lSite.Bounds();
  POINT centre{(emptySite.left + emptySite.right) / 2, (emptySite.top + emptySite.bottom) / 2};
  ClientToScreen(Window(), &centre);
  Click(centre);
  EXPECT_TRUE(shell.launches.empty()) << "an empty site link opened " << shell.launches.front().file;
}

// --- high contrast ------------------------------------------------------------------------------

// A black scheme of system colours for a scope, as the system's high-contrast black scheme
// sets them ("gray" text for disabled controls is dim), and the high-contrast setting that
// goes with it (Wine keeps none: the chooser reads it through a stand-in here).
class HighContrastScheme {
 public:
  HighContrastScheme() {
    // Just the colours that the scheme replaces are saved, before any of them changes. System
    // colours belong to the whole session, so the destructor has to put them back.
    for (const auto& [index, colour] : kScheme) saved_[index] = GetSysColor(index);
    Apply(kScheme);
  }
  ~HighContrastScheme() {
    Apply(saved_);
    SetHighContrastSource(nullptr);
    RefreshHighContrast();
  }
  static void TurnOn() {
    // This replaces the source of the setting and repaints nothing: a window already open must be
    // told by WM_SETTINGCHANGE, while one opened later starts out with it.
    SetHighContrastSource([] { return true; });
  }

 private:
  static void Apply(const std::map<int, COLORREF>& colours) {
    // SetSysColors takes two parallel arrays and sets them in one call; filling both in the same
    // loop keeps each colour beside its index.
    std::vector<int> indexes;
    std::vector<COLORREF> values;
    for (const auto& [index, colour] : colours) {
      indexes.push_back(index);
      values.push_back(colour);
    }
    SetSysColors(static_cast<int>(indexes.size()), indexes.data(), values.data());
  }
  inline static const std::map<int, COLORREF> kScheme{
      {COLOR_WINDOW, RGB(0, 0, 0)},           {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
      {COLOR_BTNFACE, RGB(0, 0, 0)},          {COLOR_BTNTEXT, RGB(255, 255, 255)},
      {COLOR_HOTLIGHT, RGB(255, 255, 0)},     {COLOR_GRAYTEXT, RGB(48, 48, 48)},
      {COLOR_WINDOWFRAME, RGB(255, 255, 255)}, {COLOR_3DLIGHT, RGB(255, 255, 255)},
      {COLOR_3DSHADOW, RGB(255, 255, 255)},   {COLOR_3DHILIGHT, RGB(255, 255, 255)},
      {COLOR_3DDKSHADOW, RGB(255, 255, 255)}};
  std::map<int, COLORREF> saved_;
};

int Distance(COLORREF a, COLORREF b) {
  // The sum of the differences per channel, from 0 to 765. Black and white are 765 apart, black
  // and the scheme's dim gray of 48 just 144.
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// The pixels of a rectangle of the screen, as a screenshot shows them.
std::vector<COLORREF> ScreenPixels(const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<COLORREF> pixels;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  // The area is copied once and then read pixel by pixel from memory, so the result is one moment
  // of the screen and includes whatever lies over the window. The pixels come row by row from the
  // top left.
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(memory, x, y));
  // A bitmap must not be deleted while it is selected into a device context, so the previous one
  // goes back first.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Controls whose text, in their place on the screen, hardly differs from its background.
std::vector<std::string> UnreadableTexts(HWND window, const std::vector<std::pair<const char*, RECT>>& places) {
  // The window paints at once, and the pump then gives the picture time to reach the screen, from
  // which the pixels are taken.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump(300);
  std::vector<std::string> unreadable;
  for (const auto& [name, place] : places) {
    RECT screen = place;
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    const std::vector<COLORREF> pixels = ScreenPixels(screen);
    // The background is the colour most pixels have; the text, those far from it.
    std::map<COLORREF, int> counts;
    for (const COLORREF pixel : pixels) ++counts[pixel];
    // Starting from a colour that occurs keeps counts[background] from adding an entry while the
    // map is being walked. A place without pixels has no counts, skips the loop and is reported as
    // unreadable.
    COLORREF background = pixels.empty() ? 0 : pixels.front();
    for (const auto& [colour, count] : counts)
      if (count > counts[background]) background = colour;
    int text = 0;
    // 384 is just over half of the greatest distance. Gray 128 on white is 3 * 127 = 381 away and
    // does not count as readable. Fewer than eight pixels beyond that limit count as no text at
    // all.
    for (const COLORREF pixel : pixels)
      if (Distance(pixel, background) >= 384) ++text;
    if (text < 8) unreadable.push_back(name);
  }
  return unreadable;
}

TEST_F(InProcessChooser, HighContrastTurnedOnWhileOpenKeepsEveryTextReadable) {
  HighContrastScheme scheme;
  ASSERT_NO_FATAL_FAILURE(Start("C:\\x\\The.Quiet.Harbor.2009.DVDRip.XviD-[QRTZ].torrent", "en", kGoneClient));
  // A label in a panel has its place relative to the panel; adding the panel's origin gives the
  // window coordinates that UnreadableTexts expects.
  const auto inPanel = [](const TPanel& panel, const TLabel& label) {
    RECT rect = label.Bounds();
    OffsetRect(&rect, panel.Origin().x, panel.Origin().y);
    return rect;
  };
  const std::vector<std::pair<const char*, RECT>> places{
      {"lName", form_->lName.Bounds()},
      {"lSite", form_->lSite.Bounds()},
      {"lBy", form_->lBy.Bounds()},
      {"lTags", form_->lTags.Bounds()},
      {"lUnstarted", form_->lUnstarted.Bounds()},
      {"lPlay", inPanel(form_->pPlay, form_->lPlay)},
      {"lPlayBy", inPanel(form_->pPlay, form_->lPlayBy)},
      {"lDownload", inPanel(form_->pDownload, form_->lDownload)},
      {"lDownloadBy", inPanel(form_->pDownload, form_->lDownloadBy)},
      {"cbRemember", form_->cbRemember.Bounds()},
      {"bCancel", form_->bCancel.Bounds()},
  };
  // The gradient and the fixed colours under a black scheme: the window's texts are lost.
  EXPECT_FALSE(UnreadableTexts(Window(), places).empty()) << "the check cannot see unreadable text";
  // The setting comes on while the window is open; the system says so to every window.
  HighContrastScheme::TurnOn();
  // Sent and not posted, so the window has handled the change before the next pictures are taken.
  SendMessageA(Window(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  const std::vector<std::string> unreadable = UnreadableTexts(Window(), places);
  std::string names;
  for (const std::string& name : unreadable) names += name + " ";
  EXPECT_TRUE(unreadable.empty()) << names;
}

// --- the program's icon -----------------------------------------------------------------------

// The width of an icon's image.
int IconWidth(HICON icon) {
  ICONINFO info{};
  // Without an icon the width is 0, which no expected metric equals, so the caller's check fails
  // instead of crashing.
  if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  // GetIconInfo hands out new bitmaps that belong to the caller. A black-and-white icon has no
  // colour bitmap; its mask is as wide as the icon.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

TEST_F(InProcessChooser, TitleBarShowsTheProgramsIconSmallAndLargeAtTheWindowsDpi) {
  ASSERT_NO_FATAL_FAILURE(Start(kTorrent));
  const auto icon = [&](WPARAM which) { return reinterpret_cast<HICON>(SendMessageA(Window(), WM_GETICON, which, 0)); };
  const int dpi = WindowDpi(Window());
  EXPECT_EQ(IconWidth(icon(ICON_SMALL)), SystemMetricForDpi(SM_CXSMICON, dpi));
  EXPECT_EQ(IconWidth(icon(ICON_BIG)), SystemMetricForDpi(SM_CXICON, dpi));
  // The task-bar button's: the application window's.
  EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(SendMessageA(GetWindow(Window(), GW_OWNER), WM_GETICON, ICON_BIG, 0))),
            SystemMetricForDpi(SM_CXICON, WindowDpi(GetWindow(Window(), GW_OWNER))));
  // Moved to a monitor of 150 %: icons of that size.
  RECT frame;
  GetWindowRect(Window(), &frame);
  // The two halves of wParam are the new DPI across and down, 144 being 150 % of 96. The suggested
  // frame is the present one, so the window's position and size need not change for the test.
  SendMessageA(Window(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&frame));
  EXPECT_EQ(IconWidth(icon(ICON_SMALL)), SystemMetricForDpi(SM_CXSMICON, 144));
  EXPECT_EQ(IconWidth(icon(ICON_BIG)), SystemMetricForDpi(SM_CXICON, 144));
}

// --- light and dark ------------------------------------------------------------------------------

// Records the title-bar requests instead of making them.
class RecordingTitleBar : public TitleBar {
 public:
  struct Request {
    HWND window;
    int attribute;
    bool dark;
  };
  bool SetDarkTitleBar(HWND window, int attribute, bool dark) override {
    requests.push_back({window, attribute, dark});
    // Reports success, so the caller takes the request as carried out.
    return true;
  }
  std::vector<Request> requests;
};

TEST_F(InProcessChooser, DarkModeAsksForADarkTitleBarWithTheAttributeOfTheBuildAndUndoesItLive) {
  struct Case {
    WindowsVersion version;
    int attribute;  // 0: no request
  };
  const Case cases[] = {
      {{6, 1, 7601}, 0}, {{10, 0, 17134}, 0}, {{10, 0, 17763}, 19},
      {{10, 0, 18362}, 19}, {{10, 0, 19045}, 20}, {{10, 0, 22631}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.build);
    // The mode, the version and the recorder are scoped to one case and set before Start, because
    // the window reads them while it opens. They are undone before the next case sets its own.
    ScopedAppMode mode(false);
    UseWindowsVersion version(c.version);
    RecordingTitleBar titleBar;
    TitleBarSeam::Override useRecorder(titleBar);
    ASSERT_NO_FATAL_FAILURE(Start(kTorrent));
    EXPECT_EQ(CurrentPalette().mode, ColourMode::Dark);
    if (c.attribute == 0) {
      EXPECT_TRUE(titleBar.requests.empty());
    } else {
      ASSERT_EQ(titleBar.requests.size(), 1u);
      EXPECT_EQ(titleBar.requests[0].window, Window());
      EXPECT_EQ(titleBar.requests[0].attribute, c.attribute);
      EXPECT_TRUE(titleBar.requests[0].dark);
    }
    // Back to light in Settings: the window follows and gives up its dark title bar.
    ScopedAppMode::Set(true);
    // The system announces a change between light and dark with this name in lParam. SendMessage
    // waits for the answer, so the palette can be checked right after it.
    SendMessageA(Window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("ImmersiveColorSet"));
    EXPECT_EQ(CurrentPalette().mode, ColourMode::Light);
    if (c.attribute != 0) {
      // The list still holds the request made on opening, so the second entry is the one that
      // gives the dark bar up, with the same attribute.
      ASSERT_EQ(titleBar.requests.size(), 2u);
      EXPECT_EQ(titleBar.requests[1].attribute, c.attribute);
      EXPECT_FALSE(titleBar.requests[1].dark);
    }
    // The window goes while the recorder still stands in for the title bar; at the end of this
    // pass the recorder no longer exists.
    form_.reset();
    Pump(50);
  }
  // Light from the start: nothing is asked (and nothing more loaded).
  ScopedAppMode mode(true);
  // A build that does ask in dark mode, so an empty list here is due to the light mode and not to
  // the version.
  UseWindowsVersion version({10, 0, 22631});
  RecordingTitleBar titleBar;
  TitleBarSeam::Override useRecorder(titleBar);
  ASSERT_NO_FATAL_FAILURE(Start(kTorrent));
  EXPECT_EQ(CurrentPalette().mode, ColourMode::Light);
  EXPECT_TRUE(titleBar.requests.empty());
}

TEST_F(InProcessChooser, DarkModePaintsEveryControlDarkWithReadableLightText) {
  ScopedAppMode mode(false);
  RecordingTitleBar titleBar;
  TitleBarSeam::Override useRecorder(titleBar);
  ASSERT_NO_FATAL_FAILURE(Start("C:\\x\\The.Quiet.Harbor.2009.DVDRip.XviD-[QRTZ].torrent", "en", kGoneClient));
  // Checked, so that the mark is painted in the dark colours too.
  form_->cbRemember.SetChecked(true);
  const auto inPanel = [](const TPanel& panel, const TLabel& label) {
    RECT rect = label.Bounds();
    OffsetRect(&rect, panel.Origin().x, panel.Origin().y);
    return rect;
  };
  // The button sits in the Download panel and has its place relative to it, as the panel's labels
  // do.
  RECT selectApp = form_->bSelectApp.Bounds();
  OffsetRect(&selectApp, form_->pDownload.Origin().x, form_->pDownload.Origin().y);
  const std::vector<std::pair<const char*, RECT>> places{
      {"lName", form_->lName.Bounds()},
      {"lSite", form_->lSite.Bounds()},
      {"lBy", form_->lBy.Bounds()},
      {"lTags", form_->lTags.Bounds()},
      {"lUnstarted", form_->lUnstarted.Bounds()},
      {"lPlay", inPanel(form_->pPlay, form_->lPlay)},
      {"lPlayBy", inPanel(form_->pPlay, form_->lPlayBy)},
      {"lDownload", inPanel(form_->pDownload, form_->lDownload)},
      {"lDownloadBy", inPanel(form_->pDownload, form_->lDownloadBy)},
      {"cbRemember", form_->cbRemember.Bounds()},
      {"bCancel", form_->bCancel.Bounds()},
      {"bSelectApp", selectApp},
  };
  std::string unreadable;
  for (const std::string& name : UnreadableTexts(Window(), places)) unreadable += name + " ";
  EXPECT_EQ(unreadable, "");
  // Behind every text: dark. In front: light.
  for (const auto& [name, place] : places) {
    RECT screen = place;
    MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&screen), 2);
    std::map<COLORREF, int> counts;
    int light = 0;
    for (const COLORREF pixel : ScreenPixels(screen)) {
      ++counts[pixel];
      // The limits are sums of three channels: light is above 450, an average of 150, and the
      // background must stay below 240, an average of 80. A middle gray such as 128, with a sum of
      // 384, counts as neither.
      if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) > 3 * 150) ++light;
    }
    const auto background = std::max_element(counts.begin(), counts.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
    // The most frequent colour is taken as the background; this needs a place of at least one
    // pixel.
    const COLORREF behind = background->first;
    EXPECT_LT(GetRValue(behind) + GetGValue(behind) + GetBValue(behind), 3 * 80) << name << " lies on a light background";
    EXPECT_GT(light, 4) << name << " shows no light text";
  }
}

// --- a remembered program that could not be started --------------------------------------------

// The line that says so: what readers hear, and in every language its whole text on one line in
// the band between the panels and the bottom row, readable on the light background.
TEST_F(InProcessChooser, SaysWhichRememberedProgramCouldNotStartWholeInEveryLanguage) {
  ScopedAppMode mode(true);
  struct Case {
    std::string language, program, name;
  };
  // A program that exists is named by its description, one that is gone by its file name.
  std::vector<Case> cases{{"en", BuildDir() + "verinfo_fixtures\\description.exe", "Fixture Client \xC3\xA9\xE2\x82\xAC"}};
  // With the English case this makes fourteen. The translated ones use the missing program, so
  // they expect its file name without folder and extension.
  for (const char* language : kCatalogueLanguages) cases.push_back({language, kGoneClient, "Fetcher Torrent Client"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_NO_FATAL_FAILURE(Start(kTorrent, c.language, c.program));
    const std::string line = FillIn(Tr("%s could not be started: choose again."), {c.name});
    // An untranslated line would equal the English one and pass the checks below without testing
    // the language.
    if (c.language != "en") {
      ASSERT_NE(line, FillIn("%s could not be started: choose again.", {c.name})) << "no translation";
    }
    IAccessible* object = Accessible();
    ASSERT_NE(object, nullptr);
    const Seen seen = Read(*object, kUnstarted);
    object->Release();
    EXPECT_EQ(seen.role, ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(seen.name, Wide(line));
    EXPECT_EQ(seen.state & (kInvisible | STATE_SYSTEM_OFFSCREEN | kFocusable), 0) << std::hex << seen.state;

    const HDC dc = GetDC(Window());
    // The label is measured with the window's own device context, which gives the lines it draws
    // and the rectangle they take.
    const TLabel::ShownText shown = form_->lUnstarted.Shown(dc);
    ReleaseDC(Window(), dc);
    EXPECT_FALSE(shown.clipped);
    // A list of one entry also proves that the text was not wrapped.
    EXPECT_EQ(shown.lines, std::vector<std::string>{line});
    const RECT place = form_->lUnstarted.Bounds();
    RECT overlap;
    // The text lies wholly in its place exactly when the part common to both is the text's own
    // rectangle.
    EXPECT_TRUE(IntersectRect(&overlap, &shown.extent, &place) && EqualRect(&overlap, &shown.extent))
        << "the text leaves its place";
    const std::pair<const char*, RECT> neighbours[] = {{"pPlay", form_->pPlay.Bounds()},
                                                       {"pDownload", form_->pDownload.Bounds()},
                                                       {"cbRemember", form_->cbRemember.Bounds()},
                                                       {"bCancel", form_->bCancel.Bounds()}};
    for (const auto& [name, bounds] : neighbours) EXPECT_FALSE(IntersectRect(&overlap, &shown.extent, &bounds)) << name;
    if (c.language == "en") {
      EXPECT_TRUE(UnreadableTexts(Window(), {{"lUnstarted", place}}).empty());
    }
    // Rounded to one decimal: a text of 400 pixels in a place of 610 gives 655.7, then 656,
    // printed as 65.6. The figure is printed and not checked.
    std::cout << "language " << c.language << ": the line takes "
              << int(1000.0 * (shown.extent.right - shown.extent.left) / (place.right - place.left) + 0.5) / 10.0
              << "% of its place" << std::endl;
    form_.reset();
    Pump(50);
  }
}

// --- what the torrent holds --------------------------------------------------------------------

// Readers hear the line under the name and Play's reason, and the focus is where the choice is;
// in every language the line and that reason show whole, on one line, clear of the name and the
// panels.
TEST_F(InProcessChooser, SaysWhatTheTorrentHoldsWholeInEveryLanguage) {
  ScopedAppMode mode(true);
  const std::string dir = MakeTempDir("torrent contents");
  const std::string iso = dir + "file(3).torrent", page = dir + "[rutracker.org].t6143247.torrent";
  // The sum of both files in the torrent made below, 5700002048 bytes. It does not fit in 32 bits,
  // so a size cut to that width would show up here.
  constexpr uint64_t kIsoSize = 5700000000u + 2048;
  ASSERT_TRUE(WriteBytes(iso, MultiFileTorrent("Quiet.Linux.24.04.Desktop.amd64",
                                               {{{"quiet-24.04-desktop-amd64.iso"}, 5700000000u}, {{"README.txt"}, 2048}})));
  ASSERT_TRUE(WriteBytes(page, kLoginPage));
  std::vector<std::string> languages{"en"};
  languages.insert(languages.end(), std::begin(kCatalogueLanguages), std::end(kCatalogueLanguages));
  for (const std::string& language : languages) {
    for (const std::string& argument : {iso, page}) {
      SCOPED_TRACE(language + " " + argument);
      ASSERT_NO_FATAL_FAILURE(Start(argument, language));
      // The first file is a valid torrent with a disc image and a text, so Play has nothing to
      // offer. The second is no torrent at all; there Play keeps its usual line.
      const bool nothingToPlay = argument == iso;
      // The count 2 picks the plural form by the rules of the language, and the same number is
      // filled in as text.
      const std::string line = nothingToPlay
                                   ? FillIn(TrN("%s, %s file", "%s, %s files", 2), {SystemByteSize(kIsoSize), "2"})
                                   : Tr("This file is not a torrent.");
      const std::string playBy = nothingToPlay ? Tr("nothing to play in this torrent") : Tr("by Zantrope");
      if (language != "en") {
        ASSERT_NE(Tr("This file is not a torrent."), "This file is not a torrent.") << "no translation";
        ASSERT_NE(Tr("nothing to play in this torrent"), "nothing to play in this torrent") << "no translation";
      }
      IAccessible* object = Accessible();
      ASSERT_NE(object, nullptr);
      const Seen seen = Read(*object, kSize);
      EXPECT_EQ(seen.role, ROLE_SYSTEM_STATICTEXT);
      EXPECT_EQ(seen.name, Wide(line));
      EXPECT_EQ(seen.state & (kInvisible | STATE_SYSTEM_OFFSCREEN | kFocusable), 0) << std::hex << seen.state;
      EXPECT_EQ(Read(*object, kPlay).name, AsRead(Tr("Play && Download")) + L", " + AsRead(playBy));
      VARIANT focus{};
      EXPECT_EQ(object->get_accFocus(&focus), S_OK);
      // With nothing to play, the focus starts on Download, so that Enter does not choose the
      // useless action.
      EXPECT_EQ(focus.lVal, nothingToPlay ? kDownload : kPlay);
      object->Release();

      const HDC dc = GetDC(Window());
      const TLabel::ShownText size = form_->lSize.Shown(dc), name = form_->lName.Shown(dc),
                             reason = form_->lPlayBy.Shown(dc);
      ReleaseDC(Window(), dc);
      EXPECT_FALSE(size.clipped);
      EXPECT_EQ(size.lines, std::vector<std::string>{line});
      EXPECT_FALSE(reason.clipped) << playBy;
      EXPECT_EQ(reason.lines, std::vector<std::string>{playBy});
      RECT overlap;
      const RECT place = form_->lSize.Bounds();
      EXPECT_TRUE(IntersectRect(&overlap, &size.extent, &place) && EqualRect(&overlap, &size.extent))
          << "the text leaves its place";
      const std::pair<const char*, RECT> neighbours[] = {{"lName's text", name.extent},
                                                         {"pPlay", form_->pPlay.Bounds()},
                                                         {"pDownload", form_->pDownload.Bounds()}};
      for (const auto& [what, bounds] : neighbours) EXPECT_FALSE(IntersectRect(&overlap, &size.extent, &bounds)) << what;
      // Play's line may grow to the panel's inner edge.
      const int playRoom = ScaleToDpi(297 - 2 * 1 - 64 - 2, WindowDpi(Window()));
      std::cout << "language " << language << ": the line takes "
                << int(1000.0 * (size.extent.right - size.extent.left) / (place.right - place.left) + 0.5) / 10.0
                << "% of its place, Play's line "
                << int(1000.0 * (reason.extent.right - reason.extent.left) / playRoom + 0.5) / 10.0 << "% of its room"
                << std::endl;
      form_.reset();
      Pump(50);
    }
  }
}

// The line that says a file is no torrent is drawn in the palette's warning colour, and stays
// readable when high contrast takes the user's colours.
TEST_F(InProcessChooser, AFileThatIsNoTorrentIsSaidInTheWarningColour) {
  const std::string page = MakeTempDir("not a torrent") + "download.torrent";
  ASSERT_TRUE(WriteBytes(page, kLoginPage));
  // Counts the pixels close to one colour within the text's own rectangle. The limit of 40 admits
  // slight deviations; the blended edges of letters mostly lie further off, so the solid strokes
  // are what counts.
  const auto pixelsOf = [&](Rgb colour) {
    const HDC dc = GetDC(Window());
    RECT screen = form_->lSize.Shown(dc).extent;
    ReleaseDC(Window(), dc);
    MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&screen), 2);
    int matching = 0;
    for (const COLORREF pixel : ScreenPixels(screen))
      if (Distance(pixel, RGB(colour.red, colour.green, colour.blue)) < 40) ++matching;
    return matching;
  };
  for (const bool light : {true, false}) {
    SCOPED_TRACE(light ? "light" : "dark");
    ScopedAppMode mode(light);
    ASSERT_NO_FATAL_FAILURE(Start(page));
    ASSERT_EQ(form_->lSize.Caption(), "This file is not a torrent.");
    EXPECT_TRUE(UnreadableTexts(Window(), {{"lSize", form_->lSize.Bounds()}}).empty());
    EXPECT_GE(pixelsOf(CurrentPalette().warning), 8) << "not in the warning colour";
    // The text must not be drawn in the usual small-text colour either, which the check for
    // readability alone would accept.
    EXPECT_EQ(pixelsOf(CurrentPalette().grayText), 0) << "in the colour of the other small texts";
    form_.reset();
    Pump(50);
  }
  HighContrastScheme scheme;
  // Turned on before Start, so the window opens in high contrast, unlike in the test that switches
  // an open window.
  HighContrastScheme::TurnOn();
  ASSERT_NO_FATAL_FAILURE(Start(page));
  EXPECT_TRUE(UnreadableTexts(Window(), {{"lSize", form_->lSize.Bounds()}}).empty());
}

// --- keyboard cues -----------------------------------------------------------------------------

// The system setting "always underline access keys and show focus rectangles", off for a
// scope: then the windows' own cue state decides.
class CuesHiddenUntilKeyboardUse {
 public:
  CuesHiddenUntilKeyboardUse() {
    // The user's value is read before it is changed, so that the destructor can restore it.
    SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &previous_, 0);
    // For this action the value itself travels in the pointer argument, not an address. The last 0
    // neither saves the setting to the profile nor announces it to other windows.
    SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(FALSE), 0);
  }
  ~CuesHiddenUntilKeyboardUse() {
    SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(previous_)), 0);
  }
  // Reads the setting back from the system, so the test can stop at once if the change did not
  // take effect.
  static bool Off() {
    BOOL on = TRUE;
    SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &on, 0);
    return !on;
  }

 private:
  BOOL previous_ = TRUE;
};

TEST_F(InProcessChooser, FocusRectanglesFollowTheKeyboardCuesLikeDialogs) {
  CuesHiddenUntilKeyboardUse setting;
  ASSERT_TRUE(CuesHiddenUntilKeyboardUse::Off());
  ASSERT_NO_FATAL_FAILURE(Start(kTorrent));
  IAccessible* object = Accessible();
  ASSERT_NE(object, nullptr);
  const RECT cancel = form_->bCancel.Bounds();
  // Each picture follows a full repaint, so two pictures can differ only by what the button now
  // draws, not by leftovers on the screen.
  const auto cancelPixels = [&] {
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(200);
    RECT screen = cancel;
    MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&screen), 2);
    return ScreenPixels(screen);
  };
  const auto cues = [&](WORD action) {
    // UIS_SET with UISF_HIDEFOCUS hides the focus rectangles and UIS_CLEAR shows them again.
    SendMessageA(Window(), WM_CHANGEUISTATE, MAKEWPARAM(action, UISF_HIDEFOCUS), 0);
    Pump(50);
  };
  // Taken while Play has the focus, as the picture of Cancel without a rectangle that the later
  // ones are compared with, pixel by pixel.
  const std::vector<COLORREF> unfocused = cancelPixels();
  // Cancel focused, as a reader or a click may focus it, with the cues hidden: no rectangle.
  cues(UIS_SET);
  // Focus taken through the accessible object involves no key, so it must leave the hidden cues as
  // they are.
  EXPECT_EQ(object->accSelect(SELFLAG_TAKEFOCUS, ChildVariant(kCancel)), S_OK);
  Pump(50);
  ASSERT_EQ(form_->FocusedControl(), ChooserControl::bCancel);
  EXPECT_EQ(cancelPixels(), unfocused) << "a focus rectangle while the cues are hidden";
  cues(UIS_CLEAR);
  EXPECT_NE(cancelPixels(), unfocused) << "no focus rectangle while the cues show";
  // The keyboard brings them back: Tab away and Shift+Tab back.
  cues(UIS_SET);
  EXPECT_EQ(cancelPixels(), unfocused);
  PostMessageA(Window(), WM_KEYDOWN, VK_TAB, 0);
  Pump(50);
  // The focus is put back directly, without a key, so a rectangle on Cancel now shows that the Tab
  // before it ended the hidden state.
  form_->FocusControl(ChooserControl::bCancel);
  EXPECT_NE(cancelPixels(), unfocused) << "Tab did not show the cues";
  object->Release();
}

}  // namespace
}  // namespace qv::test
