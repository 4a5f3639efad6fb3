#include "Unit1.h"

#include <QLineEdit>
#include <optional>
#include <string>
#include <string_view>

#include "Application.h"
#include "DecimalMark.h"
#include "FieldText.h"
#include "Notes.h"
#include "TComboBoxEx.h"
#include "trelvana/recalc.h"
#include "ui_Unit1.h"

TForm1* Form1 = nullptr;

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
    ComboBoxEx1->SetQuantity(trelvana::Quantity::kLength);
    ComboBoxEx2->SetQuantity(trelvana::Quantity::kLength);
    ComboBoxEx3->SetQuantity(trelvana::Quantity::kInductance);
    // Every text field, the selectors' included.
    for (QLineEdit* field : findChildren<QLineEdit*>()) KeepNumbersWhole(*field);
}

TForm1::~TForm1() {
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
    const std::string turns = Form1->Edit1->text().toStdString();
    const std::string diameter = Form1->Edit2->text().toStdString();
    const std::string diameterUnit = Form1->ComboBoxEx1->currentText().toStdString();
    const std::string length = Form1->Edit3->text().toStdString();
    const std::string lengthUnit = Form1->ComboBoxEx2->currentText().toStdString();
    const std::string resultUnit = Form1->ComboBoxEx3->currentText().toStdString();
    static const trelvana::mathlib::ReportSink showBox = [](const std::string& text) {
        Application->ShowMathErrorBox(text);
    };
    // The notes are shown before an error travels on to its box.
    trelvana::InputNotes notes;
    const auto show = [&](std::optional<std::string_view> written) {
        TComboBoxEx* const selectors[] = {Form1->ComboBoxEx1, Form1->ComboBoxEx2, Form1->ComboBoxEx3};
        for (int i = 0; i < trelvana::kUnitInputs; ++i) ShowUnitWarning(*selectors[i], notes.unitWarning[i]);
        ShowResult(*Form1->Edit4, written, resultUnit, notes.resultKept);
    };
    std::optional<trelvana::NumberText> result;
    try {
        result = trelvana::RecalculateTexts({turns, diameter, diameterUnit, length, lengthUnit, resultUnit},
                                            DecimalMark, showBox, notes);
    } catch (...) {
        show(std::nullopt);
        throw;
    }
    show(result ? std::optional<std::string_view>(result->View()) : std::nullopt);
}
