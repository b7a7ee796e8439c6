#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "core/species/species-records.h"

struct SpeciesModel;

// The text a record shows in a text column of the lists' models (none in another).
const std::string &species_model_text(const SpeciesRecord &record, int column);

// One species list of the window (the listed or the unlisted species) and the
// tree models that show it: one with every row, and one per tree that shows
// the rows a rule lets through.  The models are of plain toolkit type over
// the list's vectors: a tree reads every row it measures or draws, and a
// re-filter is one pass over the list with no filter model made anew.
class SpeciesList {
 public:
  SpeciesList();
  ~SpeciesList();
  SpeciesList(const SpeciesList &) = delete;
  SpeciesList &operator=(const SpeciesList &) = delete;

  const SpeciesRecords &records() const { return records_; }
  // Every row of the list.
  const Glib::RefPtr<Gtk::TreeModel> &all() const { return all_; }
  // A new model over the list that shows no row until `show` is called.
  Glib::RefPtr<Gtk::TreeModel> new_view();
  // Shows in `view` the rows `rule` lets through (every row without one).
  // Whatever watches the model's rows is told of each; a tree lets go of the
  // model first and takes it back after, which costs it one pass.
  void show(const Glib::RefPtr<Gtk::TreeModel> &view, SpeciesRule *rule);

  // New rows for the list: every view shows none of them until shown again,
  // but the one with every row.
  void replace(const std::vector<SpeciesListEntry> &entries, const SpeciesRecords::Code &code_of,
               const SpeciesRecords::Label &label_of);
  void clear();
  // A species' code and the label it shows, on each of its rows: every model
  // showing one of them tells its watchers.
  void set_abundance(int species_id, int code, const std::string &label);
  // The same for every species, from its code.
  void set_all_abundances(const SpeciesRecords::Code &code_of,
                          const SpeciesRecords::Label &label_of);

  // A model of this list is gone.
  void forget(SpeciesModel *view);

 private:
  void changed(int species_row);

  SpeciesRecords records_;
  std::vector<SpeciesModel *> views_;
  Glib::RefPtr<Gtk::TreeModel> all_;
};
