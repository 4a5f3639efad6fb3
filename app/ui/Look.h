// How the application looks: its icon, the captions' hinting, the reading
// direction, the backgrounds the design's text colours were chosen for, and
// the caret of a very long text.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QPalette;
class QWidget;

// Sets the application's icon, font hinting and reading direction, and
// UseDesignBackgrounds(). Once, before any window exists.
void SetUpLook();

// Gives the application the backgrounds the design's text colours go with,
// in any colour scheme of the system. False when it had them already.
bool UseDesignBackgrounds();

// `system` with Qt's own light colours (those Qt gives without a platform
// theme) in every role but the highlight pair, which stays the system's.
QPalette LightPalette(const QPalette& system);

// While it lives, the focused text field's caret stands still when the field
// holds more than 10,000 characters, and blinks at the system's flash time
// (as it was when this was made) otherwise.
class SteadyCaret : public QObject {
public:
    SteadyCaret();

private:
    void Follow(QWidget* focused);
    void Set();

    QPointer<QLineEdit> field_;          // the focused text field, if any
    QMetaObject::Connection fieldText_;  // its textChanged, to Set
    int flashTime_ = 0;                  // the system's
};
