/*
 * Ties the window's controls to the core's inputs and works out the result again when one of them
 * changes. The constructor looks the controls up by the design table's names and keeps them in the
 * core's order. Each change slot passes Recalculate to the application's event boundary; it reads
 * the texts, calls the core and shows the warnings and the result. Recalculate works on the global
 * Form1, not on the slot's own window, so Form1 must be set before a slot runs.
 */
#include "Unit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <array>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>

#include "Application.h"
#include "DecimalMark.h"
#include "FieldText.h"
#include "Notes.h"
#include "TComboBoxEx.h"
#include "trelvana/design_table.h"
#include "trelvana/hands.h"
#include "trelvana/recalc.h"
#include "ui_Unit1.h"

TForm1* Form1 = nullptr;

namespace {

// The design's control of that name; the design file and its table are
// made from the same .ui, so a miss is a broken build.
template <class T>
T* Named(const QWidget& form, std::string_view name) {
    // The search covers nested children and matches type as well as name: a control of another
    // class under that name counts as missing too.
    T* const control = form.findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (!control) throw std::logic_error("the design has no control " + std::string(name));
    return control;
}

// Anything that is not a combo box is taken for a QLineEdit without a check, so an input of a
// third kind needs a branch here.
std::string TextOf(const QWidget& control) {
    if (const auto* selector = qobject_cast<const QComboBox*>(&control)) return selector->currentText().toStdString();
    return static_cast<const QLineEdit&>(control).text().toStdString();
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
    ui_->setupUi(this);
    Parametri = ui_->Parametri;
    Edit2 = ui_->Edit2;
    Edit3 = ui_->Edit3;
    ComboBoxEx1 = ui_->ComboBoxEx1;
    ComboBoxEx2 = ui_->ComboBoxEx2;
    Rezultat = ui_->Rezultat;
    ComboBoxEx3 = ui_->ComboBoxEx3;
    Edit4 = ui_->Edit4;
    Label1 = ui_->Label1;
    Label2 = ui_->Label2;
    Label3 = ui_->Label3;
    Label4 = ui_->Label4;
    Label5 = ui_->Label5;
    Edit1 = ui_->Edit1;
    static_assert(std::tuple_size_v<decltype(inputs_)> == trelvana::hands::kLinkTexts);
    for (std::size_t i = 0; i < trelvana::hands::kLinkTexts; ++i) {
        inputs_[i] = Named<QWidget>(*this, trelvana::design::kInputs[i]);
        // An input with a quantity must be a TComboBoxEx, as the cast's result is used directly.
        if (const auto quantity = trelvana::hands::kLinkUnits[i])
            qobject_cast<TComboBoxEx*>(inputs_[i])->SetQuantity(*quantity);
    }
    result_ = Named<QLineEdit>(*this, trelvana::design::kResult);
    // Every text field, the selectors' included.
    for (QLineEdit* field : findChildren<QLineEdit*>()) KeepNumbersWhole(*field);
}

TForm1::~TForm1() {
    // Another window that has since become Form1 keeps its place.
    if (Form1 == this) Form1 = nullptr;
}

// Through the event boundary, as every handler of the window (see Unit1.h).
void TForm1::Edit1Change() { Application->HandleEvent(Recalculate); }
void TForm1::Edit2Change() { Application->HandleEvent(Recalculate); }
void TForm1::Edit3Change() { Application->HandleEvent(Recalculate); }
void TForm1::ComboBoxEx1Change() { Application->HandleEvent(Recalculate); }
void TForm1::ComboBoxEx2Change() { Application->HandleEvent(Recalculate); }
void TForm1::ComboBoxEx3Change() { Application->HandleEvent(Recalculate); }

void Recalculate() {
    using trelvana::hands::kLinkTexts;
    std::array<std::string, kLinkTexts> texts;
    for (std::size_t i = 0; i < kLinkTexts; ++i) texts[i] = TextOf(*Form1->Input(i));
    // CoilTexts lists the inputs in the same order.
    const trelvana::CoilTexts coil{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]};
    const std::string resultUnit(coil.resultUnit);
    static const trelvana::mathlib::ReportSink showBox = [](const std::string& text) {
        Application->ShowMathErrorBox(text);
    };
    // The notes are shown before an error travels on to its box.
    trelvana::InputNotes notes;
    // Holds notes by reference, so it shows what the core has written there by the time it is
    // called. The unit counter moves only at inputs with a quantity: if inputs 1 and 3 were the
    // first such, they would take warnings 0 and 1.
    const auto show = [&](std::optional<std::string_view> written) {
        int unit = 0;  // the warnings come in the inputs' order
        for (std::size_t i = 0; i < kLinkTexts; ++i)
            if (trelvana::hands::kLinkUnits[i])
                ShowUnitWarning(*qobject_cast<TComboBoxEx*>(Form1->Input(i)), notes.unitWarning[unit++]);
        ShowResult(*Form1->Result(), written, resultUnit, notes.resultKept);
    };
    // Declared outside the try block because the view passed to show below points to it.
    std::optional<trelvana::NumberText> result;
    try {
        result = trelvana::RecalculateTexts(coil,
                                            DecimalMark, showBox, notes);
    } catch (...) {
        // Without this call a throw would skip the warnings; the rethrow then leaves the error to
        // the caller.
        show(std::nullopt);
        throw;
    }
    show(result ? std::optional<std::string_view>(result->View()) : std::nullopt);
}
