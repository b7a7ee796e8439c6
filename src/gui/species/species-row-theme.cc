/*
 * Adapts the stored markup of species rows to the colours of the tree's current style. The style's
 * background and text colours are read into a palette, at first and again on every style change,
 * after which the legend is refitted and the window redrawn. The cell renderers take their colours
 * from that palette at draw time, so the stored rows stay untouched. Tree and legend can be
 * attached in either order, since whichever comes later triggers the fitting.
 */
#include "gui/species/species-row-theme.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/i18n.h"

#include "core/data/region-fish-info.h"
#include "gui/species/species-host.h"

namespace {

Rgb rgb(const GdkRGBA &c) {
  // What shows through a translucent colour is the window's light or dark.
  return {c.red * c.alpha + (1 - c.alpha), c.green * c.alpha + (1 - c.alpha),
          c.blue * c.alpha + (1 - c.alpha)};
}

bool same_colour(const PangoColor &c, const Rgb &wanted) {
  // Pango channels run from 0 to 65535, the wanted ones from 0 to 1. The tolerance absorbs
  // rounding: one step of an 8-bit channel is about 0.004, so colours up to two steps apart still
  // match.
  auto close = [](guint16 channel, double v) { return std::abs(channel / 65535.0 - v) < 0.01; };
  return close(c.red, wanted.r) && close(c.green, wanted.g) && close(c.blue, wanted.b);
}

}  // namespace

void SpeciesRowTheme::follow(SpeciesHost *owner, Gtk::TreeView &tree) {
  window = owner;
  read(tree);
  // The handler keeps the addresses of this object and of the tree, so this object must stay in
  // place for as long as the tree can signal.
  tree.signal_style_updated().connect([this, &tree] { read(tree); });
}

void SpeciesRowTheme::read(Gtk::TreeView &tree) {
  GtkStyleContext *style = gtk_widget_get_style_context(GTK_WIDGET(tree.gobj()));
  const GtkStateFlags state = gtk_style_context_get_state(style);
  GdkRGBA *background = nullptr;
  gtk_style_context_get(style, state, GTK_STYLE_PROPERTY_BACKGROUND_COLOR, &background, nullptr);
  GdkRGBA text;
  gtk_style_context_get_color(style, state, &text);
  Rgb base{1, 1, 1};
  if (background) {
    // A missing or fully transparent background leaves the base white.
    if (background->alpha > 0) base = rgb(*background);
    gdk_rgba_free(background);
  }
  colours = row_palette(base, rgb(text));
  fit_legend();
  if (window) window->queue_draw();
}

Glib::ustring SpeciesRowTheme::shown(const Glib::ustring &stored, bool selected) const {
  // Before a survey has its region's fish data, the rarity words are made for an indicator of 0.
  const RegionFishInfo *fish = window ? window->survey.region_fish : nullptr;
  return themed_row_markup(stored.raw(), colours,
                           rarity_words(fish ? fish->max_rare_indicator : 0), selected);
}

void SpeciesRowTheme::render(GtkCellRenderer *renderer, GtkTreeModel *model, GtkTreeIter *row,
                             int column, GtkTreeView *tree) const {
  gchar *stored = nullptr;
  // This yields an allocated copy, freed at the end. The renderer is shared by the rows, so each
  // branch below sets its content, an empty text for null included.
  gtk_tree_model_get(model, row, column, &stored, -1);
  // Only family and shaded rows open with a span; the others show as stored.
  if (stored && std::strncmp(stored, "<span", 5) == 0) {
    const bool selected =
        tree && gtk_tree_selection_iter_is_selected(gtk_tree_view_get_selection(tree), row);
    g_object_set(renderer, "markup", shown(stored, selected).c_str(), nullptr);
  } else if (stored && std::strpbrk(stored, "<&")) {
    g_object_set(renderer, "markup", stored, nullptr);
  } else {
    // Most names carry no markup; as plain text they are not parsed at every draw.
    g_object_set(renderer, "text", stored ? stored : "", nullptr);
  }
  g_free(stored);
}

void SpeciesRowTheme::render_id(GtkCellRenderer *renderer, int species_id, bool selected) const {
  if (species_id >= 0) {
    char text[16];
    // At least four digits: 7 shows as "0007:". The longest int here, ten digits with the colon
    // and the final zero, takes 12 of the 16 bytes.
    std::snprintf(text, sizeof text, "%04d:", species_id);
    g_object_set(renderer, "text", text, nullptr);
    return;
  }
  const std::string word = _("Family");
  // A selected row gets no colour of its own, so that the selection's text colour applies.
  const std::string markup = selected ? "<b>" + word + "</b>"
                                      : shown("<span weight=\"bold\" fgcolor=\"blue\">" + word +
                                              "</span>")
                                            .raw();
  g_object_set(renderer, "markup", markup.c_str(), nullptr);
}

void SpeciesRowTheme::follow_legend(Gtk::Label &label) {
  legend = &label;
  // fit_legend sets only the label's attributes and not its text, so it does not set off this
  // signal again.
  label.property_label().signal_changed().connect([this] { fit_legend(); });
  fit_legend();
}

void SpeciesRowTheme::fit_legend() {
  if (!legend) return;
  GtkLabel *label = legend->gobj();
  PangoAttrList *fitted = pango_attr_list_new();
  PangoAttrList *markup = nullptr;
  // If the text does not parse, the list stays empty, and setting it below clears the colours
  // fitted to an earlier text.
  if (pango_parse_markup(gtk_label_get_label(label), -1, 0, &markup, nullptr, nullptr, nullptr)) {
    PangoAttrIterator *it = pango_attr_list_get_iterator(markup);
    do {
      PangoAttribute *found = pango_attr_iterator_get(it, PANGO_ATTR_BACKGROUND);
      // In a do-while loop, `continue` goes to the condition, so the iterator still advances past
      // stretches without a background.
      if (!found) continue;
      const PangoColor &shade = reinterpret_cast<PangoAttrColor *>(found)->color;
      for (int i = 0; i < 2; ++i) {
        if (!same_colour(shade, parse_hex_colour(SHADING_COLOURS[i]))) continue;
        // The two arrays run in parallel: shading i takes text colour i of the palette.
        const Rgb c = parse_hex_colour(colours.shaded_text[i]);
        PangoAttribute *fg = pango_attr_foreground_new(static_cast<guint16>(c.r * 65535),
                                                       static_cast<guint16>(c.g * 65535),
                                                       static_cast<guint16>(c.b * 65535));
        gint start = 0, end = 0;
        pango_attr_iterator_range(it, &start, &end);
        // Byte offsets into the text without its markup, which is how the label counts them as
        // well.
        fg->start_index = static_cast<guint>(start);
        fg->end_index = static_cast<guint>(end);
        // The list takes ownership of the attribute, so it is not freed here.
        pango_attr_list_insert(fitted, fg);
      }
    } while (pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
    pango_attr_list_unref(markup);
  }
  gtk_label_set_attributes(label, fitted);
  pango_attr_list_unref(fitted);
}
