// Helpers of the window tests: the application object, a fresh window, input
// as a person gives it, a watcher that answers the program's boxes, and the
// core's result for the texts the window shows.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>
#include <QtTest>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "Application.h"
#include "DecimalMark.h"
#include "TComboBoxEx.h"
#include "Unit1.h"
#include "trelvana/errors.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"

// The application object of a test program, the way the executable makes it;
// the main window goes with it at the end.
class GuiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("LC_ALL", "C");
        application_ = new TApplication(*qApp, QStringLiteral("/usr/bin/Trelvana"));
        Application = application_;
    }

    void cleanupTestCase() {
        delete Form1;
        delete application_;
    }

private:
    TApplication* application_ = nullptr;
};

// A new main window in its designed state, shown and active.
inline bool OpenFreshWindow() {
    DecimalMark = '.';
    delete Form1;
    Application->CreateForm(Form1);
    Form1->show();
    Form1->activateWindow();
    return QTest::qWaitForWindowActive(Form1);
}

// The focused control. A closing box hands the activation back through the
// platform's event queue, so give it a moment to arrive.
inline QWidget* Focused() {
    (void)QTest::qWaitFor(
        [] { return QApplication::activeWindow() == Form1 && QApplication::focusWidget() != nullptr; }, 2000);
    return QApplication::focusWidget();
}

// Types into whatever has the focus, key by key, as a person does.
inline void Type(const QString& text) {
    for (QChar c : text) {
        QWidget* target = Focused();
        QVERIFY(target != nullptr);
        QTest::keyClick(target, c.toLatin1());
    }
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = Focused();
    QVERIFY(target != nullptr);
    QTest::keyClick(target, key, mods);
}

// Clicks into a field, selects everything and types the text over it.
inline void Retype(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
    Press(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        Press(Qt::Key_Delete);
    } else {
        Type(text);
    }
}

// Opens the selector's list and clicks the entry, as with the mouse.
inline void Choose(TComboBoxEx* combo, const QString& entry) {
    QVERIFY(Focused() != nullptr);
    const int row = combo->findText(entry, Qt::MatchExactly);
    QVERIFY2(row >= 0, qPrintable(entry));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(!view->isVisible());
    QVERIFY2(Focused() != nullptr, "the window lost the focus after the list closed");
}

// The six inputs' text fields, in the core's order, and their design names.
inline std::array<QLineEdit*, 6> InputFields() {
    return {Form1->Edit1, Form1->Edit2, Form1->ComboBoxEx1->lineEdit(), Form1->Edit3, Form1->ComboBoxEx2->lineEdit(),
            Form1->ComboBoxEx3->lineEdit()};
}
inline constexpr const char* kInputNames[6] = {"Edit1", "Edit2", "ComboBoxEx1", "Edit3", "ComboBoxEx2", "ComboBoxEx3"};

// The six input texts of Form1.
struct Texts {
    QString t[6];
    bool operator==(const Texts& o) const {
        for (int i = 0; i < 6; ++i)
            if (t[i] != o.t[i]) return false;
        return true;
    }
};

inline Texts Snapshot() {
    return {{Form1->Edit1->text(), Form1->Edit2->text(), Form1->ComboBoxEx1->currentText(), Form1->Edit3->text(),
             Form1->ComboBoxEx2->currentText(), Form1->ComboBoxEx3->currentText()}};
}

// What the core gives for these texts: a result text, or nothing (the silent
// stop or an error).
inline std::optional<QString> CoreResult(const Texts& x = Snapshot()) {
    std::string s[6];
    for (int i = 0; i < 6; ++i) s[i] = x.t[i].toStdString();
    try {
        const auto r =
            trelvana::RecalculateTexts({s[0], s[1], s[2], s[3], s[4], s[5]}, DecimalMark, [](const std::string&) {});
        if (r) return QString::fromLatin1(r->View());
    } catch (const trelvana::Exception&) {
    }
    return std::nullopt;
}

// Answers every message box the program opens, as a user pressing OK would,
// and remembers what each one said and what the window showed meanwhile.

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    Qt::WindowModality modality = Qt::NonModal;
    int buttons = 0;
    QString snapshot;  // what `whileOpen` returned when the box appeared
    QImage windowIcon;
    QString okText;
    QPointer<QWidget> transientFor;  // the box's parent window
    Qt::WindowFlags flags;
};

class BoxWatcher : public QObject {
public:
    explicit BoxWatcher(std::function<QString()> whileOpen = {}) : whileOpen_(std::move(whileOpen)) {
        qApp->installEventFilter(this);
    }
    ~BoxWatcher() override { qApp->removeEventFilter(this); }

    QVector<SeenBox> boxes;
    int nested = 0;  // boxes that appeared while another was open

    void Clear() {
        boxes.clear();
        nested = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box == nullptr || !box->isWindow()) return false;
        if (event->type() == QEvent::Show) {
            if (open_ > 0) ++nested;
            ++open_;
            SeenBox seen;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.format = box->textFormat();
            seen.modality = box->windowModality();
            seen.buttons = static_cast<int>(box->buttons().size());
            seen.windowIcon = box->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
            seen.transientFor = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            seen.flags = box->windowFlags();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) seen.okText = ok->text();
            if (whileOpen_) seen.snapshot = whileOpen_();
            boxes.push_back(seen);
            const QPointer<QMessageBox> target = box;
            QTimer::singleShot(0, box, [target] {
                if (target)
                    target->button(QMessageBox::Ok) ? target->button(QMessageBox::Ok)->click() : target->accept();
            });
        } else if (event->type() == QEvent::Hide) {
            --open_;
        }
        return false;
    }

private:
    std::function<QString()> whileOpen_;
    int open_ = 0;
};
