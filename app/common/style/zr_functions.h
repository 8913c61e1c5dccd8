#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Application-wide name tables. Every name is an untranslated translation
// key; pages show zrTr() of it.
//
// Thread safety: the tables are built once on first use (function-local
// statics) and never change, so all functions may be called from any thread.

// One function a footswitch can be given: the name the pages show and the
// number the device stores.
struct FsFunction {
  QString name;
  int value;
};

// The footswitch functions in the order lookups visit them. Each value
// occurs once; names compare exactly.
const QList<FsFunction>& kFSMapFunc();

// The ten style names a preset can carry, in the order the preset list
// offers them.
const QStringList& styleNameList();

// Name of the first footswitch function with this number, or "error" when
// no function has it.
QString getFsFuncNameWithValue(int value);

// Number of the footswitch function with exactly this name, or -2 when
// there is none.
int getFsValueWithName(QStringView name);
