// The change between two revisions of a drawing: for each material, the quantity or
// total length that matlist T gives in each, and the materials whose figures differ.
#pragma once

#include "list_sink.h"
#include "parts_table.h"

#include <cstdint>
#include <string>
#include <vector>

// What a material is: the texts that keep material lines apart, and whether its lines
// are length lines (their measure is then a length that adds up, not part of the
// material).
struct compared_material {
    char category;
    std::string texts[text_field_count];  // by text_field; the measure empty for a length material
    bool length_line;
};

enum class material_change { added, removed, changed };

struct material_difference {
    compared_material material;
    material_change change;
    // The figures: a quantity, or for a length material its length in sixteenths; known
    // false for a length that has no text ("(-)"). 0 and known where the revision has
    // none of it.
    std::int64_t old_figure = 0, new_figure = 0;
    bool old_known = true, new_known = true;
};

// The materials whose figures differ between the two revisions' parts (each a whole
// parts.txt), in material order. Pre: the jobs are loaded and not yet ordered.
std::vector<material_difference> compare_revisions(parts_job& old_job, parts_job& new_job);

// The differences as a plain table for a terminal (a row of column names first), and
// as CSV (as the drawing list's: UTF-8 after a byte-order mark, CR LF line ends) with
// the columns change,old,new and the material's texts.
void write_compare_table(std::string& out, const std::vector<material_difference>& differences);
void write_compare_csv(list_sink& out, const std::vector<material_difference>& differences);

// matlist compare OLD NEW [--csv FILE]; args are the words after "compare". Exit code 0
// when no material differs, 1 when some do, 2 on an error.
int compare_main(int count, char** args);
