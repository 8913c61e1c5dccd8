#pragma once
// Reading the effect catalogue asset ("assets/alg/alg_data.json") into new
// catalogue objects, apart from the catalogue in use: the caller swaps the
// result in whole, or keeps what it had when the text does not read.
//
// Schema: {"Modules": [category...]}
//   category: "name" text, "index" (a value whose text form is a decimal
//             integer), "alg" [algorithm...]
//   algorithm: "name", "type" (blanks trimmed), "descriptionEN",
//             "descriptionCN", "paraCN", "paraEN" texts, "fxid" integer,
//             "widget" [parameter...]
//   parameter: "name", "codeing" texts; "defaultValue", "min", "max", "ID"
//             (truncated), optional "step" (else "1") texts holding decimal
//             numbers; optional "knobID" text (not used, not read); "widgetType"
//             integer; optional "Sync" integer (else -1)
// A field of the wrong JSON type, a number text that is not a decimal
// number or an index that is not an integer fails the whole read, with the
// place and the fault named.
//
// After reading, tempo-sync links are paired per algorithm: a parameter B
// whose "Sync" names parameter A's "ID" (the dependent naming its switch)
// gives A the position of B in `Sync` and B -1; a parameter already paired
// takes part in no other pairing.
//
// The parameters' change handlers are left empty: the catalogue that takes
// the result binds them (ZrModelManagerCenter).
//
// Threads: pure; any thread.

#include <QByteArrayView>
#include <QString>

#include "model/ZrAlgorithmModel.h"

class ZrCatalogueParser {
 public:
  struct Result {
    ZrCategoryList categories;
    QString error;  // empty when the text read whole
    bool ok() const { return error.isEmpty(); }
  };

  static Result parse(QByteArrayView jsonText);
};
