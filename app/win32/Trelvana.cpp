// Trelvana.exe: the calculator's one window as a native Win32 program. The
// controls come from the design's table (trelvana/design_table.h), every rule
// from the core (recalc.h, notes.h, shell.h); this file binds the system's
// messages to them and decides nothing of its own.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ControlIds.h"
#include "WideText.h"
#include "trelvana/design_table.h"
#include "trelvana/hands.h"
#include "trelvana/notes.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"
#include "trelvana/shell.h"

namespace {

namespace design = trelvana::design;
namespace shell = trelvana::shell;
using trelvana::hands::kLinkTexts;
using trelvana::hands::kLinkUnits;

using trelvana::win32::Utf8;
using trelvana::win32::Wide;

// GetWindowTextLengthW leaves out the terminating null, so the buffer holds one more, and the
// count GetWindowTextW returns then trims it. An empty control starts with one character and ends
// with none.
std::wstring TextOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The design writes a colour as 0xRRGGBB, a COLORREF holds red in its lowest byte: 0xFF8000
// becomes RGB(255, 128, 0), which is 0x000080FF.
COLORREF Colour(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The process's state: one window, one thread.
struct {
    HINSTANCE instance = nullptr;
    shell::Names names;
    // Read at startup and again when the system reports changed settings; each recalculation uses
    // the value it finds here.
    char decimalMark = '.';
    // Must be set before the first font or control is made, as Scaled reads it for each of them.
    int dpi = 96;
    HWND form = nullptr;
    HWND tips = nullptr;
    HWND focus = nullptr;  // the control to give the focus back to on activation
    // In the order of design::kControls, so a control's index is its identifier less
    // kFirstControlId.
    std::array<HWND, design::kControls.size()> controls{};
    std::array<HWND, kLinkTexts> inputs{};  // the text field of each input (a selector's edit)
    HWND result = nullptr;
    // The text colour of each field, label and selector edit (the design's,
    // or a note's), by window.
    std::map<HWND, COLORREF> colours;
    // What SetColour returns to when a note goes away; filled by Create under the same windows as
    // colours.
    std::map<HWND, std::uint32_t> designColours;
    std::vector<HFONT> fonts;
    UINT taskbarCreated = 0;
    bool bound = false;  // notifications recalculate once every control holds its first text
} app;

// MulDiv rounds to the nearest whole pixel, halves up: at 120 dpi, 10 pixels are 12.5 and become
// 13.
int Scaled(int pixels) { return ::MulDiv(pixels, app.dpi, 96); }

// ---- the boxes, through the core's boundary rule ----

// The system's message box: stop icon, OK, task-modal; the error box is the
// window's, the others have no owner. Afterwards the window that was active
// is again, its focused control with caret and selection as they were.
void Show(const shell::Presentation& shown) {
    if (shown.shown == shell::Shown::kNothing) return;
    // Both are read before the box opens, because the box takes activation and focus for itself.
    const HWND focus = ::GetFocus();
    const HWND active = ::GetActiveWindow();
    // A hidden form cannot own the box: an error at startup, where wWinMain hides the form first,
    // is shown without an owner.
    const HWND owner = shown.shown == shell::Shown::kErrorBox && ::IsWindowVisible(app.form) ? app.form : nullptr;
    UINT flags = MB_OK | MB_ICONERROR | MB_TASKMODAL;
    if (owner == nullptr) flags |= MB_SETFOREGROUND;
    ::MessageBoxW(owner, Wide(shown.text).c_str(), Wide(shown.caption).c_str(), flags);
    // Without an owner no window of the program is active afterwards.
    const HWND back = active ? active : (::IsWindowVisible(app.form) && !::IsIconic(app.form) ? app.form : nullptr);
    // Activation comes before focus: it sends WM_ACTIVATE to the form, whose handler sets the
    // focus from app.focus, and the next line then has the last word. The IsWindow test there
    // covers a control destroyed while the box was open.
    if (back) ::SetForegroundWindow(back), ::SetActiveWindow(back);
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
}

// Runs inside catch blocks at the program's outer edges, so it lets nothing out itself. The
// boundary tells shell::Present whether the error came from an event or from startup.
void ReportException(std::exception_ptr error, shell::Boundary boundary = shell::Boundary::kEvent) noexcept {
    try {
        // A control in the middle of a mouse drag holds the capture; WM_CANCELMODE lets it end the
        // drag before the box takes the input.
        if (const HWND capture = ::GetCapture()) ::SendMessageW(capture, WM_CANCELMODE, 0, 0);
        Show(shell::Present(error, app.names, boundary));
    } catch (...) {
        // A box that cannot be shown has nowhere else to go.
    }
}

// Handlers are called from a window procedure, and an exception must not unwind through the
// system's code that called it. The error ends here as a box and the message loop goes on.
template <class Handler>
void HandleEvent(Handler handler) noexcept {
    try {
        handler();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

// ---- the notes beside the inputs ----

void SetColour(HWND control, std::optional<std::uint32_t> note) {
    // Without a note the design's colour applies. Both maps are indexed with [], so a control that
    // Create or its selector branch did not enter would get black, the zero value.
    const COLORREF colour = Colour(note.value_or(app.designColours[control]));
    // Every keystroke comes through here with the notes; an unchanged colour causes no repaint.
    if (app.colours[control] == colour) return;
    app.colours[control] = colour;
    ::InvalidateRect(control, nullptr, TRUE);
}

// The tooltip finds the tool by the pair hwnd and uId, so both must be filled exactly as in
// AddTip. An empty text takes the note away without removing the tool.
void SetTip(HWND control, const std::string& text) {
    std::wstring wide = Wide(text);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = app.form;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();
    ::SendMessageW(app.tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(app.tips, TTM_ACTIVATE, TRUE, 0);
}

// Must run once for a control before SetTip, which changes the text of an existing tool only.
// TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself, so the message loop
// need not relay them.
void AddTip(HWND control) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = app.form;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(app.tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Without a written text the result field keeps what it shows, while its colour and tip still
// follow the notes.
void ShowNotes(const trelvana::InputNotes& notes, std::optional<std::string_view> written) {
    int unit = 0;  // the warnings come in the inputs' order
    for (std::size_t i = 0; i < kLinkTexts; ++i) {
        if (!kLinkUnits[i]) continue;
        // The warnings are packed: unit counts only the inputs that have a unit. If inputs 1 and 3
        // were the first two of these, they would take warnings 0 and 1.
        const std::string& warning = notes.unitWarning[unit++];
        SetColour(app.inputs[i], warning.empty() ? std::nullopt : std::optional(trelvana::kWarningColour));
        SetTip(app.inputs[i], warning);
    }
    // This raises EN_CHANGE for the result field too; FormProc drops it because IsInput knows only
    // the windows in app.inputs.
    if (written) ::SetWindowTextW(app.result, Wide(*written).c_str());
    SetColour(app.result, notes.resultKept ? std::optional(trelvana::kKeptColour) : std::nullopt);
    SetTip(app.result, notes.resultKept ? std::string(trelvana::kKeptResultNote) : std::string());
}

// ---- the recalculation on every change of an input ----

void Recalculate() {
    // All inputs are read afresh from their windows, so the calculation depends on no earlier
    // change having been seen.
    std::array<std::string, kLinkTexts> texts;
    for (std::size_t i = 0; i < kLinkTexts; ++i) texts[i] = Utf8(TextOf(app.inputs[i]));
    // CoilTexts lists the inputs in hands::kLinkKeys' order, as design::kInputs does.
    const trelvana::CoilTexts coil{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]};
    // The lambda captures nothing and reads app when called, so one static instance serves every
    // recalculation.
    static const trelvana::mathlib::ReportSink showBox = [](const std::string& text) {
        Show(shell::PresentReport(text, app.names));
    };
    // Declared outside the try block so that the handler can still show the notes filled in before
    // the error was thrown.
    trelvana::InputNotes notes;
    std::optional<trelvana::NumberText> result;
    try {
        result = trelvana::RecalculateTexts(coil, app.decimalMark, showBox, notes);
    } catch (...) {
        ShowNotes(notes, std::nullopt);  // before the error travels on to its box
        throw;
    }
    // The view points into result, which lives until this function returns. An empty result passes
    // nullopt and leaves the old text standing.
    ShowNotes(notes, result ? std::optional<std::string_view>(result->View()) : std::nullopt);
}

// A selector's input is the edit inside the combo box inside the extended combo box, and
// notifications come from the outermost one, two parents up. For a plain field two parents up is
// null, which FormProc has already ruled out as a sender.
bool IsInput(HWND control) {
    for (const HWND input : app.inputs)
        if (control == input || ::GetParent(::GetParent(input)) == control) return true;
    return false;
}

// ---- the window from the design ----

HFONT FontOf(const design::Face& face) {
    // One font for each family, size and weight, shared by all controls with that face; colour is
    // left out of the key because it is applied at painting. The key holds a view of the family
    // name, so that text must outlive the map.
    static std::map<std::tuple<std::string_view, int, bool>, HFONT> made;
    HFONT& font = made[{face.family, face.px, face.bold}];
    if (!font) {
        // Negative: the design's pixels are the character height, without the leading.
        font = ::CreateFontW(-Scaled(face.px), 0, 0, 0, face.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH, Wide(face.family).c_str());
        app.fonts.push_back(font);
    }
    return font;
}

SIZE TextSize(HFONT font, const std::wstring& text) {
    SIZE size{};
    const HDC dc = ::GetDC(nullptr);
    // The measure holds only for the font selected into the context; the former one goes back
    // before the context is released.
    const HGDIOBJ old = ::SelectObject(dc, font);
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return size;
}

// The design's faces, embedded as resources, for this process only.
BOOL CALLBACK LoadFace(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR) {
    // Called once for each raw data resource. It has to happen before the controls are created,
    // because CreateFontW finds a face by its family name.
    const HRSRC found = ::FindResourceW(module, name, type);
    const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    DWORD count = 0;
    if (loaded) ::AddFontMemResourceEx(::LockResource(loaded), ::SizeofResource(module, found), nullptr, &count);
    // TRUE continues the enumeration, so a resource that could not be loaded does not keep the
    // remaining ones out.
    return TRUE;
}

// ---- the hands' rules on every text field, the selectors' included ----

std::u16string_view View(const std::wstring& text) {
    // Windows' wchar_t is 16 bits wide, so the characters are viewed, not converted. The view is
    // valid only as long as the string; a temporary lasts to the end of the calling expression.
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// Gives an empty string when the clipboard cannot be opened or holds no text.
std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!::OpenClipboard(owner)) return text;
    if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            // Copied up to the first null while the memory is locked. The handle stays the
            // clipboard's and is not freed here.
            text = chars;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

// Installed on plain fields and on the edits inside selectors. A message answered here does not
// reach the edit's own procedure; the others go on through DefSubclassProc.
LRESULT CALLBACK FieldHands(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (message) {
        case WM_KEYDOWN:
            // Shift+Insert pastes without a WM_PASTE of its own.
            if (wParam == VK_INSERT && (::GetKeyState(VK_SHIFT) & 0x8000) && !(::GetKeyState(VK_CONTROL) & 0x8000)) {
                ::SendMessageW(field, WM_PASTE, 0, 0);
                // Returning without the default procedure keeps the edit from pasting a second
                // time.
                return 0;
            }
            break;
        case WM_PASTE: {
            // The first line, at the place the paste was made (hands::Insert).
            DWORD from = 0, to = 0;
            ::SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            const std::wstring text = TextOf(field);
            // The range from EM_GETSEL is what the paste replaces; from equals to when there is
            // only a caret.
            const auto edited = trelvana::hands::Insert(View(text), from, to, View(ClipboardText(field)));
            // No edit to make: text, selection and undo stay as they are and no change is
            // notified.
            if (!edited) return 0;
            // One replacement: one change, one recalculation, one undo step.
            ::SendMessageW(field, EM_SETSEL, 0, -1);
            const std::wstring replaced(edited->text.begin(), edited->text.end());
            ::SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replaced.c_str()));
            ::SendMessageW(field, EM_SETSEL, edited->caret, edited->caret);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            // A whole number (hands::RunAt), not the system's word.
            const LRESULT result = ::DefSubclassProc(field, message, wParam, lParam);
            // The low word of the answer is the character's index; the high word is the line and
            // is dropped.
            const auto at = LOWORD(::SendMessageW(field, EM_CHARFROMPOS, 0, lParam));
            const trelvana::hands::TextRun run = trelvana::hands::RunAt(View(TextOf(field)), at);
            ::SendMessageW(field, EM_SETSEL, run.start, run.start + run.length);
            return result;
        }
        default:
            break;
    }
    return ::DefSubclassProc(field, message, wParam, lParam);
}

// The edit inside a selector sends its colour request to the selector's
// combo box, not to the window.
LRESULT CALLBACK SelectorColours(HWND combo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // Only an edit with an entry in app.colours is coloured here; the other requests, such as the
    // drop-down list's, get the default treatment.
    if (message == WM_CTLCOLOREDIT) {
        const auto found = app.colours.find(reinterpret_cast<HWND>(lParam));
        if (found != app.colours.end()) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, found->second);
            ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
        }
    }
    return ::DefSubclassProc(combo, message, wParam, lParam);
}

// Makes the window or windows for one row of the design's table and returns the outer one, which
// CreateControls stores. app.form must exist already, as it becomes the parent.
HWND Create(const design::Control& c, int id) {
    // The right and bottom edges are scaled from their sums, so that neighbours still meet after
    // rounding. At 120 dpi, left 10 and width 10 end at 25; scaling each alone would give 13 + 13
    // = 26.
    const RECT r{Scaled(c.place.left), Scaled(c.place.top), Scaled(c.place.left + c.place.width),
                 Scaled(c.place.top + c.place.height)};
    const std::wstring text = Wide(c.text);
    const HFONT font = FontOf(c.face);
    const auto child = [&](DWORD exStyle, const wchar_t* cls, const std::wstring& caption, DWORD style, RECT at,
                           int ident) {
        const HWND hwnd = ::CreateWindowExW(exStyle, cls, caption.c_str(),
                                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, at.left, at.top,
                                            at.right - at.left, at.bottom - at.top, app.form,
                                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ident)), app.instance,
                                            nullptr);
        // Travels up through CreateForm to wWinMain, which reports it as a startup error.
        if (!hwnd) throw std::runtime_error("cannot create the control " + std::string(c.name));
        ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The colour requests name the control by its window, so both maps are keyed by it; at
        // first the shown colour equals the design's.
        app.designColours[hwnd] = c.face.color;
        app.colours[hwnd] = Colour(c.face.color);
        return hwnd;
    };
    // Only controls named in the design's tab order get WS_TABSTOP, which IsDialogMessageW looks
    // for.
    const bool tabStop = std::find(design::kTabOrder.begin(), design::kTabOrder.end(), c.name) !=
                         design::kTabOrder.end();
    switch (c.kind) {
        case design::Kind::kLabel: {
            RECT at = r;
            // A label that does not wrap sizes itself to its text.
            if (!c.wordWrap) at.right = std::max(at.right, at.left + TextSize(font, text).cx + 1);
            return child(0, L"STATIC", text, SS_NOPREFIX | (c.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP), at, id);
        }
        case design::Kind::kFrame: {
            const HWND frame = child(0, L"BUTTON", L"", BS_GROUPBOX, r, id);
            // The caption as a label over the frame's line: a group box's own
            // caption ignores the colour under the visual style.
            const SIZE size = TextSize(font, text);
            // Identifier 0 lies below kFirstControlId, so the caption can never be taken for a
            // control of the table. It is raised above the frame so that the line does not run
            // through the text.
            const RECT at{r.left + Scaled(8), r.top, r.left + Scaled(8) + size.cx + Scaled(2), r.top + size.cy};
            const HWND caption = child(0, L"STATIC", text, SS_NOPREFIX | SS_CENTER, at, 0);
            ::SetWindowPos(caption, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            return frame;
        }
        case design::Kind::kField: {
            const HWND field = child(WS_EX_CLIENTEDGE, L"EDIT", text, ES_AUTOHSCROLL | (tabStop ? WS_TABSTOP : 0), r, id);
            // A maxLength of zero or less leaves the edit's own limit in force.
            if (c.maxLength > 0) ::SendMessageW(field, EM_SETLIMITTEXT, std::min(c.maxLength, 0x7FFFFFFE), 0);
            ::SetWindowSubclass(field, FieldHands, 1, 0);
            return field;
        }
        case design::Kind::kSelector: {
            RECT at = r;  // and room for the list below the field
            // A combo box's height includes its opened list: five items add 4 + 18 * 5 = 94 design
            // pixels.
            at.bottom += Scaled(4 + 18 * static_cast<int>(c.items.size()));
            const HWND selector =
                child(0, WC_COMBOBOXEXW, L"", CBS_DROPDOWN | WS_VSCROLL | (tabStop ? WS_TABSTOP : 0), at, id);
            int shown = -1;
            for (const std::string_view item : c.items) {
                // A named local, because pszText wants a writable pointer that stays valid during
                // the message.
                std::wstring entry = Wide(item);
                COMBOBOXEXITEMW row{};
                row.mask = CBEIF_TEXT;
                // Minus one appends, which keeps the items in the design's order.
                row.iItem = -1;
                row.pszText = entry.data();
                const auto index = ::SendMessageW(selector, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
                if (item == c.text) shown = static_cast<int>(index);
            }
            const HWND combo = reinterpret_cast<HWND>(::SendMessageW(selector, CBEM_GETCOMBOCONTROL, 0, 0));
            const HWND edit = reinterpret_cast<HWND>(::SendMessageW(selector, CBEM_GETEDITCONTROL, 0, 0));
            for (const HWND part : {combo, edit}) ::SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            // Selecting an item writes its text into the edit, so the design's text is set
            // afterwards and stands even when no item matches it.
            if (shown >= 0) ::SendMessageW(selector, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
            ::SetWindowTextW(edit, text.c_str());
            // child entered the outer window only, but the colour request and SetColour name the
            // edit, which therefore needs entries of its own.
            app.designColours[edit] = c.face.color;
            app.colours[edit] = Colour(c.face.color);
            ::SetWindowSubclass(::GetParent(edit), SelectorColours, 1, 0);
            ::SetWindowSubclass(edit, FieldHands, 1, 0);
            return selector;
        }
    }
    return nullptr;
}

// A name that is not in the table makes ControlId throw; the handle is null until CreateControls
// has made that control.
HWND Control(std::string_view name) { return app.controls[trelvana::win32::ControlId(name) - trelvana::win32::kFirstControlId]; }

void CreateControls() {
    for (std::size_t i = 0; i < design::kControls.size(); ++i)
        app.controls[i] = Create(design::kControls[i], trelvana::win32::kFirstControlId + static_cast<int>(i));
    // The tab order is the order of the siblings: the fields and selectors
    // first, in the design's order, the labels and frames below them.
    HWND after = HWND_TOP;
    // Each control goes directly behind the one before it: the first to the top, the second below
    // the first, and so on.
    for (const std::string_view name : design::kTabOrder) {
        ::SetWindowPos(Control(name), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = Control(name);
    }
    for (std::size_t i = 0; i < design::kControls.size(); ++i)
        if (design::kControls[i].kind == design::Kind::kFrame)
            ::SetWindowPos(app.controls[i], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Made before the loop below, because AddTip sends its messages to this window.
    app.tips = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, app.form, nullptr,
                                 app.instance, nullptr);
    for (std::size_t i = 0; i < kLinkTexts; ++i) {
        const HWND control = Control(design::kInputs[i]);
        // For an input with a unit the inner edit is kept, not the selector: its text, colour and
        // tip are what the notes and Recalculate work on.
        app.inputs[i] = kLinkUnits[i] ? reinterpret_cast<HWND>(::SendMessageW(control, CBEM_GETEDITCONTROL, 0, 0))
                                      : control;
        if (kLinkUnits[i]) AddTip(app.inputs[i]);
    }
    app.result = Control(design::kResult);
    AddTip(app.result);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int code = HIWORD(wParam);
            const HWND from = reinterpret_cast<HWND>(lParam);
            // Nothing recalculates until bound is set, since creating the controls and giving them
            // their texts sends the same notifications. A null sender is a menu or accelerator
            // command.
            if (app.bound && from && (code == EN_CHANGE || code == CBN_EDITCHANGE || code == CBN_SELCHANGE) &&
                IsInput(from))
                HandleEvent(Recalculate);
            return 0;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            const auto found = app.colours.find(reinterpret_cast<HWND>(lParam));
            // A control without an entry keeps the default text colour but still gets the matching
            // background.
            if (found != app.colours.end()) ::SetTextColor(dc, found->second);
            const int background = message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE;
            ::SetBkColor(dc, ::GetSysColor(background));
            // A system colour brush belongs to the system, so it can be handed out at every
            // request and must not be deleted.
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(background));
        }
        case WM_ACTIVATE:
            // The focused control comes back as it was: caret and selection kept.
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = ::GetFocus();
                // IsChild looks through all levels, so the edit inside a selector is remembered as
                // well. A focus outside the form leaves the earlier one in place.
                if (focus && ::IsChild(hwnd, focus)) app.focus = focus;
            } else if (app.focus && !HIWORD(wParam)) {
                ::SetFocus(app.focus);
            }
            // The default procedure would give the focus to the form itself, undoing the line
            // above.
            return 0;
        case WM_SETTINGCHANGE:
            // Takes effect at the next recalculation; the shown result is not redone here.
            app.decimalMark = trelvana::DecimalMarkFromUserLocale();
            break;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            // The number is known only at run time, so it cannot be a case label. It is zero if
            // the registration failed, and zero is also WM_NULL, hence the second test.
            if (message == app.taskbarCreated && message != 0) app.decimalMark = trelvana::DecimalMarkFromUserLocale();
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

int ShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    // wShowWindow means something only when the flag is set.
    const int command = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
    // Maximised (3) and minimised without activation (7) are honoured; any
    // other command shows the window at its place.
    if (command == SW_SHOWMAXIMIZED) return SW_SHOWMAXIMIZED;
    if (command == SW_SHOWMINNOACTIVE) return SW_SHOWMINNOACTIVE;
    // A request to start hidden, for example, also ends here and shows the window.
    return SW_SHOWNORMAL;
}

void CreateForm() {
    // Kept in a local because both the class registration and the window creation below use its
    // characters.
    const std::wstring className = Wide(design::kFormName);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = FormProc;
    cls.hInstance = app.instance;
    cls.hIcon = static_cast<HICON>(::LoadImageW(app.instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                ::GetSystemMetrics(SM_CYICON), 0));
    cls.hIconSm = static_cast<HICON>(::LoadImageW(app.instance, L"MAINICON", IMAGE_ICON,
                                                  ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    cls.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The class takes a system colour as its index plus one, which tells index 0 from no brush.
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = className.c_str();
    if (!::RegisterClassExW(&cls)) throw std::runtime_error("cannot register the window class");
    // Neither a sizing border nor a maximise box: the controls have fixed places.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // The design gives the size of the inside; AdjustWindowRectEx adds border and caption around
    // it, moving left and top below zero, so the outer size is the difference of the edges.
    RECT frame{0, 0, Scaled(design::kClientWidth), Scaled(design::kClientHeight)};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    // Without WS_VISIBLE the form stays hidden until wWinMain shows it, when all controls are in
    // place.
    app.form = ::CreateWindowExW(0, className.c_str(), Wide(design::kTitle).c_str(), style, Scaled(design::kLeft),
                                 Scaled(design::kTop), frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                 nullptr, app.instance, nullptr);
    if (!app.form) throw std::runtime_error("cannot create the window");
    CreateControls();
    app.focus = Control(design::kTabOrder.front());
    // Set last, when the handles Recalculate uses are all known.
    app.bound = true;
}

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A return value equal to the buffer's size means the path was cut, so the buffer doubles
        // and the call is repeated: 260, 520, 1040. A failed call returns 0 and gives an empty
        // path.
        if (n < path.size()) return Utf8(std::wstring_view(path.data(), n));
        path.resize(path.size() * 2);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    app.instance = instance;
    // Set before the try block, because the box for a startup error already needs the names.
    app.names = shell::NamesFromPath(ExecutablePath());
    app.decimalMark = trelvana::DecimalMarkFromUserLocale();
    app.taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    try {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_USEREX_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
        ::InitCommonControlsEx(&controls);
        ::EnumResourceNamesW(instance, RT_RCDATA, LoadFace, 0);
        const HDC screen = ::GetDC(nullptr);
        // Read before CreateForm, which scales everything by it.
        app.dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        CreateForm();
        ::ShowWindow(app.form, ShowCommand());
        // A form started minimised gets its focus later, from WM_ACTIVATE, when it is restored.
        if (!::IsIconic(app.form)) ::SetFocus(app.focus);
        MSG msg;
        // WM_QUIT gives 0 and an error gives -1; the comparison ends the loop on both.
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // The dialog keys: Tab and Shift+Tab through the tab order.
            if (::IsDialogMessageW(app.form, &msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    } catch (...) {
        // Hidden first, so that Show neither makes a half-built form the owner of the box nor
        // brings it back afterwards.
        if (app.form) ::ShowWindow(app.form, SW_HIDE);
        ReportException(std::current_exception(), shell::Boundary::kStartup);
    }
    return 0;
}
