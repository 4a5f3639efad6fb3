/*
 * Brackets the construction of Qt's application object with a message handler of its own, and
 * before that may set a font resolution in the environment. BeginStartup and EndStartup come as a
 * pair around that construction and share the two pointers below. In between, HoldOrFail stores
 * what Qt reports; when a fatal message arrives, the stored ones decide which line the user reads.
 * FollowXServerResolution opens and closes its own X connection and hands its result to Qt only
 * through QT_FONT_DPI, so it has to run before Qt starts.
 */
#include "StartupDisplay.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// Owns copies, since the category and text a handler receives need not outlive its call.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler usualHandler = nullptr;
// Not null only between BeginStartup and EndStartup.
QVector<HeldMessage>* held = nullptr;

// The platform plug-ins Qt reported it could not find, in the order tried;
// none when it found one that then could not open a display (a Wayland
// session's fallback to X11, say): that is what went wrong.
std::vector<std::string> MissingPlugins() {
    static const QRegularExpression notFound(QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\""));
    std::vector<std::string> names;
    if (held)
        for (const HeldMessage& m : *held) {
            if (m.category != "qt.qpa.plugin") continue;
            // One such message outweighs any names already collected: the empty result makes
            // HoldOrFail choose NoDisplayMessage.
            if (m.text.contains(QLatin1String("even though it was found"))) return {};
            if (const QRegularExpressionMatch match = notFound.match(m.text); match.hasMatch())
                names.push_back(match.captured(1).toStdString());
        }
    return names;
}

// "a, b, c" from Qt's fatal message's "Available platform plugins are: a, b, c.".
std::string InstalledPlugins(const QString& fatal) {
    // The lazy group leaves the closing full stop out: "are: xcb, offscreen." gives "xcb,
    // offscreen".
    static const QRegularExpression available(QStringLiteral(R"(Available platform plugins are: ([^\n]*?)\.?\s*$)"));
    const QRegularExpressionMatch match = available.match(fatal);
    return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const std::vector<std::string> missing = MissingPlugins();
        const std::string line =
            missing.empty() ? NoDisplayMessage() : MissingPluginMessage(missing, InstalledPlugins(text));
        std::fwrite(line.data(), 1, line.size(), stderr);
        // _Exit runs no destructors or exit handlers and need not flush streams, so the line is
        // flushed first. The messages held so far are not printed on this path.
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (held) held->push_back({type, QByteArray(context.category ? context.category : "default"), text});
}

// An unset variable and an empty one look the same to callers.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The value of "Xft.dpi" in the root window's resources, 0 when there is none.
int XftDpi(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr) return 0;
    // Copies the bytes, because the value lies inside the reply freed next.
    const QByteArray resources(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
    std::free(reply);
    // The first matching line decides: "Xft.dpi:\t120" gives 120, while text that is no number
    // gives 0, as if the resource were absent.
    for (const QByteArray& line : resources.split('\n')) {
        if (!line.startsWith("Xft.dpi:")) continue;
        bool ok = false;
        const int dpi = qRound(line.mid(8).trimmed().toDouble(&ok));
        return ok ? dpi : 0;
    }
    return 0;
}

}  // namespace

std::string NoDisplayMessage() {
    std::string tried;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const std::string value = Variable(name);
        if (value.empty()) continue;
        // The parenthesis opened here, or in the fallback below, is closed by the returned text.
        // With only DISPLAY=:1 set this builds " (tried DISPLAY=:1".
        tried += tried.empty() ? " (tried " : ", ";
        tried += std::string(name) + "=" + value;
    }
    if (tried.empty()) tried = " (DISPLAY and WAYLAND_DISPLAY are not set";
    return "Trelvana: cannot open a window" + tried +
           "); it needs a graphical session: start it from a desktop, or over ssh -X.\n";
}

std::string MissingPluginMessage(const std::vector<std::string>& missing, const std::string& installed) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    const std::string platform = Variable("QT_QPA_PLATFORM");
    return "Trelvana: cannot open a window: Qt's platform plug-in" + std::string(missing.size() > 1 ? "s " : " ") +
           names + (missing.size() > 1 ? " are" : " is") + " not installed" +
           (platform.empty() ? "" : " (tried QT_QPA_PLATFORM=" + platform + ")") +
           (installed.empty() ? "" : "; installed: " + installed) + ".\n";
}

void BeginStartup() {
    // Allocated before the handler is installed, so the first message already has a place to go.
    held = new QVector<HeldMessage>;
    usualHandler = qInstallMessageHandler(HoldOrFail);
}

void EndStartup() {
    // The usual handler returns before the replay; otherwise HoldOrFail would receive the held
    // messages again.
    qInstallMessageHandler(usualHandler);
    QVector<HeldMessage>* messages = held;
    held = nullptr;
    for (const HeldMessage& m : *messages) {
        // Borrows the category's characters, which live until the list is deleted. The source
        // position was not kept, so it is passed as unknown.
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    delete messages;
}

void FollowXServerResolution() {
    const std::string platform = Variable("QT_QPA_PLATFORM");
    // Matches a prefix, so "xcb" followed by options still counts.
    if (!platform.empty() && platform.rfind("xcb", 0) != 0) return;
    if (Variable("DISPLAY").empty() || !Variable("QT_FONT_DPI").empty() ||
        !Variable("QT_SCREEN_SCALE_FACTORS").empty() || Variable("QT_ENABLE_HIGHDPI_SCALING") == "0")
        return;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) == 0) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // Walks to the screen that the display name selects; rem reaches 0 if there are fewer
        // screens.
        for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
        // A width of 0 mm would mean dividing by zero below.
        if (it.rem > 0 && it.data->width_in_millimeters > 0 && XftDpi(connection, it.data->root) == 0) {
            // The same rounding as xdpyinfo's "resolution".
            const int dpi = qRound(it.data->width_in_pixels * 25.4 / it.data->width_in_millimeters);
            // Qt never scales below 1, and at 96 dpi nothing changes.
            if (dpi > 96) qputenv("QT_FONT_DPI", QByteArray::number(dpi));
        }
    }
    // A display that cannot be opened is left to Qt, whose failure ends in
    // NoDisplayMessage().
    xcb_disconnect(connection);
}
