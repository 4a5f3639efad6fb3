// One keystroke's whole cost in the real window (offscreen platform): the key
// event, the field's change, Recalculate and the write into Edit4.
// Target: at most 20 us median.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "Application.h"
#include "DecimalMark.h"
#include "Unit1.h"
#include "trelvana/numtext.h"

namespace {

void Prepare() {
    Form1->Edit1->setText("10");
    Form1->Edit2->setText("1");
    Form1->Edit3->setText("1");
}

// Typing a digit and deleting it again: two keystrokes, two recalculations,
// two results written.
void BM_KeystrokeInTurns(benchmark::State& state) {
    Prepare();
    QLineEdit* field = Form1->Edit1;
    field->setCursorPosition(field->text().size());
    QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    for (auto _ : state) {
        QCoreApplication::sendEvent(field, &digit);
        QCoreApplication::sendEvent(field, &back);
    }
    state.SetItemsProcessed(2 * state.iterations());
    if (Form1->Edit4->text() != QStringLiteral("0.679445970968746")) state.SkipWithError("wrong result");
}
BENCHMARK(BM_KeystrokeInTurns)->Unit(benchmark::kMicrosecond);

// Recalculate alone, with the write into Edit4 (the text alternates so the
// write is a real change every time).
void BM_RecalculateAndWrite(benchmark::State& state) {
    Prepare();
    int i = 0;
    for (auto _ : state) {
        Form1->Edit1->blockSignals(true);
        Form1->Edit1->setText((i++ & 1) ? QStringLiteral("10") : QStringLiteral("11"));
        Form1->Edit1->blockSignals(false);
        Recalculate();
    }
}
BENCHMARK(BM_RecalculateAndWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    TApplication application(qt, QStringLiteral("/usr/bin/Trelvana"));
    Application = &application;
    DecimalMark = '.';
    Application->CreateForm(Form1);
    Form1->show();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Form1;
    return 0;
}
