#pragma once

#include "core/species/species-records.h"
#include "core/species/species-search.h"

// A family's row and its species' rows in a list's records, as a search
// reads them.
class RecordRows : public SpeciesRows {
 public:
  RecordRows(const SpeciesRecords &records, int family)
      : records_(records), family_(family), at_(records.first_species(family) - 1) {}
  Glib::ustring family_markup(NameColumn column) const override;
  bool next() override;
  int species_id() const override;
  Glib::ustring name_markup(NameColumn column) const override;

 private:
  const SpeciesRecords &records_;
  int family_;
  int at_;
};

// The marked species of a list that are listed (or not) in the view, under
// the families that have one.
class MarkedRule : public SpeciesRule {
 public:
  explicit MarkedRule(bool listed) : listed_(listed) {}
  bool family_visible(const SpeciesRecords &records, int family) override;
  bool species_visible(const SpeciesRecords &records, int species) override;
  // Rows let through since it was last set to 0, families included.
  int count = 0;

 private:
  bool marked(const SpeciesRecord &row) const { return row.listed == listed_ && row.abundance != 0; }
  bool listed_;
};

// The species a search finds, under their families; the search records its
// matches and their number as it goes.
class SearchRule : public SpeciesRule {
 public:
  explicit SearchRule(SpeciesSearch &search) : search_(search) {}
  bool family_visible(const SpeciesRecords &records, int family) override;
  bool species_visible(const SpeciesRecords &records, int species) override;
  // The names the pages show at the time of the search.
  NameDisplay display;

 private:
  SpeciesSearch &search_;
};
