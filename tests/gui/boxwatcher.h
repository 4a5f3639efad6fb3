// Answers every message box the program opens, as a user pressing OK would,
// and remembers what each one said and what the window showed meanwhile.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>
#include <functional>

// An application-wide event filter recognises message boxes as they are shown, copies their
// properties into a SeenBox and queues a press of OK. The records pile up in order of appearance
// until Clear, and the Show and Hide events keep a count of open boxes, from which overlaps are
// detected.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    Qt::WindowModality modality = Qt::NonModal;
    int buttons = 0;
    QString snapshot;  // what `whileOpen` returned when the box appeared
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
        // The count of open boxes is left alone, because a box still on screen will send its Hide
        // later.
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
            if (whileOpen_) seen.snapshot = whileOpen_();
            boxes.push_back(seen);
            const QPointer<QMessageBox> target = box;
            // The click is deferred so that the Show event finishes and the box's own event loop
            // can take it. With the box as context, the timer is dropped if the box is destroyed
            // first.
            QTimer::singleShot(0, box, [target] {
                if (target) target->button(QMessageBox::Ok) ? target->button(QMessageBox::Ok)->click()
                                                            : target->accept();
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
