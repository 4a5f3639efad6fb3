// Reads Trelvana.exe's window from another process, as the window tests need
// it; it sends only reads (WM_GETTEXT, EM_GETSEL), so the window's state is
// what real input made it.
//   window_probe settle CONTROL TEXT [READ...]
//       waits (10 s at most) until the design's control CONTROL shows TEXT
//       (then every input typed before has been handled), and prints the
//       texts of the READ controls, one a line, then each open message box
//       of the program as "box<TAB>caption<TAB>text<TAB>owned|unowned"
//   window_probe text CONTROL...
//       the texts of the controls, one a line, at once
//   window_probe focus
//       the design name of the control with the keyboard focus and its
//       selection: "Edit1 1 1"
//   window_probe point CONTROL INDEX
//       the screen point of the character INDEX of the control: "x y"
//   window_probe clip TEXT
//       puts TEXT on the clipboard, \n, \r, \t and \\ unescaped
//   window_probe serve
//       these commands from standard input, one a line (words separated by
//       tabs), each answer followed by "=<exit status>"
// Exit status 1, with the reason on standard error, when the window is not
// there or the text does not come.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ControlIds.h"
#include "WideText.h"
#include "trelvana/design_table.h"

namespace {

namespace design = trelvana::design;

using trelvana::win32::Utf8;

// A window's text, sent (answered also while a box's loop runs); nullopt-like
// "\x01" when it does not answer within a second.
std::string TextOf(HWND hwnd) {
    wchar_t buffer[4096];
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 1000,
                               &length))
        return "\x01(no answer)";
    return Utf8(std::wstring(buffer, length));
}

HWND Form() {
    const std::wstring name(design::kFormName.begin(), design::kFormName.end());
    return ::FindWindowW(name.c_str(), nullptr);
}

// The window that holds a control's text: a selector's own edit field.
HWND TextField(HWND form, std::string_view name) {
    HWND control = ::GetDlgItem(form, trelvana::win32::ControlId(name));
    if (control && design::Named(name).kind == design::Kind::kSelector) {
        wchar_t cls[64];
        // ComboBoxEx32 > ComboBox > Edit
        for (HWND child = ::GetWindow(control, GW_CHILD); child; child = ::GetWindow(child, GW_CHILD)) {
            ::GetClassNameW(child, cls, 64);
            if (std::wstring_view(cls) == L"Edit") return child;
        }
    }
    return control;
}

struct Boxes {
    DWORD process;
    HWND form;
    std::vector<std::string> lines;
};

BOOL CALLBACK BoxText(HWND child, LPARAM found) {
    wchar_t cls[64];
    ::GetClassNameW(child, cls, 64);
    if (std::wstring_view(cls) != L"Static" || (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        return TRUE;
    const std::string text = TextOf(child);
    if (text.empty()) return TRUE;
    *reinterpret_cast<std::string*>(found) = text;
    return FALSE;
}

BOOL CALLBACK FindBox(HWND hwnd, LPARAM data) {
    auto& boxes = *reinterpret_cast<Boxes*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    wchar_t cls[64];
    ::GetClassNameW(hwnd, cls, 64);
    if (process != boxes.process || std::wstring_view(cls) != L"#32770") return TRUE;
    std::string text;
    ::EnumChildWindows(hwnd, BoxText, reinterpret_cast<LPARAM>(&text));
    std::string escaped;
    for (const char c : text) escaped += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
    boxes.lines.push_back("box\t" + TextOf(hwnd) + "\t" + escaped + "\t" +
                          (::GetWindow(hwnd, GW_OWNER) == boxes.form ? "owned" : "unowned"));
    return TRUE;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "window_probe: %s\n", why.c_str());
    return 1;
}

int Run(const std::vector<std::string>& args) {
    HWND form = nullptr;
    for (int i = 0; i < 100 && !(form = Form()); ++i) ::Sleep(100);
    if (!form) return Fail("no window of the class " + std::string(design::kFormName));
    if (args.size() >= 2 && args[0] == "settle") {
        const HWND field = TextField(form, args[1]);
        const std::string wanted = args.size() > 2 ? args[2] : "";
        std::string seen;
        for (int i = 0; (seen = TextOf(field)) != wanted; ++i) {
            if (i == 1000) return Fail(args[1] + " shows \"" + seen + "\", not \"" + wanted + "\", after 10 s");
            ::Sleep(10);
        }
        for (std::size_t i = 3; i < args.size(); ++i) std::printf("%s\n", TextOf(TextField(form, args[i])).c_str());
        Boxes boxes{0, form, {}};
        ::GetWindowThreadProcessId(form, &boxes.process);
        ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&boxes));
        for (const std::string& line : boxes.lines) std::printf("%s\n", line.c_str());
        return 0;
    }
    if (args.size() >= 2 && args[0] == "text") {
        for (std::size_t i = 1; i < args.size(); ++i) std::printf("%s\n", TextOf(TextField(form, args[i])).c_str());
        return 0;
    }
    if (args.size() == 3 && args[0] == "point") {
        // Just inside the character's left edge (the caret place K), mid-height, on the screen.
        const HWND field = TextField(form, args[1]);
        const auto at = ::SendMessageW(field, EM_POSFROMCHAR, std::stoul(args[2]), 0);
        RECT client{};
        ::GetClientRect(field, &client);
        POINT point{static_cast<short>(LOWORD(at)) + 1, client.bottom / 2};
        ::ClientToScreen(field, &point);
        std::printf("%ld %ld\n", point.x, point.y);
        return 0;
    }
    if (args.size() == 2 && args[0] == "clip") {
        std::wstring text;
        for (std::size_t i = 0; i < args[1].size(); ++i) {
            const char c = args[1][i];
            if (c == '\\' && i + 1 < args[1].size()) {
                const char e = args[1][++i];
                text += e == 'n' ? L'\n' : e == 'r' ? L'\r' : e == 't' ? L'\t' : static_cast<wchar_t>(e);
            } else {
                text += static_cast<wchar_t>(static_cast<unsigned char>(c));  // the rows' texts are ASCII
            }
        }
        const HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        std::memcpy(::GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(data);
        if (!::OpenClipboard(nullptr)) return Fail("cannot open the clipboard");
        ::EmptyClipboard();
        const bool set = ::SetClipboardData(CF_UNICODETEXT, data) != nullptr;
        ::CloseClipboard();
        return set ? 0 : Fail("cannot set the clipboard");
    }
    if (args.size() == 1 && args[0] == "focus") {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(form, nullptr), &info) || !info.hwndFocus)
            return Fail("no control has the focus");
        for (const design::Control& c : design::kControls) {
            if (TextField(form, c.name) != info.hwndFocus) continue;
            // The selection in the answer itself: pointers do not cross processes.
            const auto selection = static_cast<DWORD>(::SendMessageW(info.hwndFocus, EM_GETSEL, 0, 0));
            std::printf("%.*s %u %u\n", static_cast<int>(c.name.size()), c.name.data(),
                        static_cast<unsigned>(LOWORD(selection)), static_cast<unsigned>(HIWORD(selection)));
            return 0;
        }
        return Fail("the focus is in no control of the design");
    }
    return Fail("usage: window_probe settle CONTROL TEXT [READ...] | text CONTROL... | point CONTROL INDEX | clip TEXT | focus | serve");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() != 1 || args[0] != "serve") return Run(args);
    // One command a line, its words separated by tabs; each answer ends with
    // "=" and its exit status. One process for a whole test: wine starts a
    // program in a third of a second.
    std::string line;
    for (int c; (c = std::getchar()) != EOF;) {
        if (c == '\r') continue;
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        std::vector<std::string> words(1);
        for (const char k : line) {
            if (k == '\t') words.emplace_back();
            else words.back().push_back(k);
        }
        line.clear();
        const int status = Run(words);
        std::printf("=%d\n", status);
        std::fflush(stdout);
    }
    return 0;
}
