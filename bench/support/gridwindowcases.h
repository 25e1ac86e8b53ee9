#pragma once

// The cases every data window with a grid is measured on, each with the grid painted: opening
// it (first screen and status bar), a page down, and the jump to the last row (Ctrl+End) and
// back. `open` makes the window shown on the benchmark's table; the window offers grid() and
// statusPanel().
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace chronodex::bench {

template <class OpenWindow>
void gridWindowOpen(benchmark::State& state, OpenWindow open) {
    for (auto _ : state) {
        auto w = open();
        benchmark::DoNotOptimize(w->statusPanel(2));
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

template <class OpenWindow>
void gridWindowPageDown(benchmark::State& state, OpenWindow open) {
    auto w = open();
    QWidget* grid = w->grid();
    grid->setFocus();
    for (auto _ : state) {
        QTest::keyClick(grid, Qt::Key_PageDown);
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(w->statusPanel(1));
}

template <class OpenWindow>
void gridWindowLastRow(benchmark::State& state, OpenWindow open, int rows) {
    auto w = open();
    QWidget* grid = w->grid();
    grid->setFocus();
    for (auto _ : state) {
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        state.PauseTiming();
        if (w->statusPanel(1) != QString::number(rows))
            state.SkipWithError("not on the last row");
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

}  // namespace chronodex::bench
