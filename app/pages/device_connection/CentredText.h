#pragma once
// The connection views' centred, wrapping texts in one colour.
//
// Threads: GUI thread only.

#include <QRgb>

class QLabel;
class QWidget;

QLabel* centredText(QWidget* parent, QRgb colour);
