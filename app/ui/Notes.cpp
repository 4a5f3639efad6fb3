#include "Notes.h"

#include <QAccessible>
#include <QLineEdit>
#include <QVariant>
#include <string>

#include "TComboBoxEx.h"

namespace {

// A widget's own style sheet wins over the form's for the colour alone; the
// form's fonts stay. A selector's text field takes the selector's colour.
QString ColourSheet(const char* type, std::uint32_t rgb) {
    return QStringLiteral("%1 { color: #%2; }").arg(QLatin1String(type)).arg(rgb, 6, 16, QLatin1Char('0'));
}

// The accessible description, told to a screen reader that follows it.
void Describe(QWidget& widget, const QString& description) {
    if (widget.accessibleDescription() == description) return;
    widget.setAccessibleDescription(description);
    QAccessibleEvent changed(&widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

// The unit the shown result is in: the one it was written in.
constexpr char kShownUnit[] = "trelvanaShownUnit";

}  // namespace

void ShowUnitWarning(TComboBoxEx& selector, const std::string& warning) {
    const QString text = QString::fromStdString(warning);
    QLineEdit* field = selector.lineEdit();
    if (field == nullptr || field->toolTip() == text) return;
    selector.setStyleSheet(text.isEmpty() ? QString() : ColourSheet("TComboBoxEx", trelvana::kWarningColour));
    field->setToolTip(text);
    selector.setToolTip(text);
    Describe(*field, text);
    Describe(selector, text);
}

void ShowResult(QLineEdit& result, std::optional<std::string_view> written, std::string_view unitText, bool kept) {
    if (written) {
        result.setProperty(kShownUnit, QString::fromUtf8(unitText.data(), static_cast<qsizetype>(unitText.size())));
        result.setText(QString::fromLatin1(written->data(), static_cast<qsizetype>(written->size())));
    }
    // The design's "0" before any result: in the result unit shown at start.
    QString unit = result.property(kShownUnit).toString();
    if (unit.isNull()) unit = QString::fromUtf8(unitText.data(), static_cast<qsizetype>(unitText.size()));
    const std::string spoken = trelvana::SpokenResult("", result.text().toStdString(), unit.toStdString(), kept);
    const QString described = QString::fromStdString(spoken);
    const QString tip = kept ? described : QString();
    if (result.toolTip() != tip) {
        if (result.toolTip().isEmpty() != tip.isEmpty())
            result.setStyleSheet(kept ? ColourSheet("QLineEdit", trelvana::kKeptColour) : QString());
        result.setToolTip(tip);
    }
    Describe(result, described);
}
