// The calculator's one window. Its design (positions, sizes, texts, fonts,
// colours, tab order, list entries and change bindings) lives in Unit1.ui.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class TComboBoxEx;
namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QGroupBox* Parametri;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    TComboBoxEx* ComboBoxEx1;
    TComboBoxEx* ComboBoxEx2;
    QGroupBox* Rezultat;
    TComboBoxEx* ComboBoxEx3;
    QLineEdit* Edit4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Edit1;

    // Every signal handler of this window does its work inside
    // Application->HandleEvent(...), and nothing else: an error must not
    // travel through Qt's signal dispatch, and HandleEvent is where it is
    // caught and shown in the error box. A new handler follows the same rule.
public slots:
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void ComboBoxEx1Change();
    void ComboBoxEx2Change();
    void ComboBoxEx3Change();

    // The control the design binds to each of the core's inputs, in
    // hands::kLinkKeys' order, and the result field.
    QWidget* Input(std::size_t i) const { return inputs_[i]; }
    QLineEdit* Result() const { return result_; }

private:
    std::unique_ptr<Ui::TForm1> ui_;
    std::array<QWidget*, 6> inputs_{};
    QLineEdit* result_ = nullptr;
};

// The one main window.
extern TForm1* Form1;

// Reads the six inputs of Form1 with DecimalMark (DecimalMark.h), and writes
// the result into Edit4 or leaves it as it is (a field empty or zero).
// Errors leave it to the caller: a field that is no number raises
// EConvertError, the model's faults EInvalidOp, EZeroDivide or EOverflow. The
// math library's reports are shown in their box as they happen.
void Recalculate();
