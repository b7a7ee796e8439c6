// DropDownBox: ids beside labels, the fill order and the no-selection id.
#include <gtest/gtest.h>

#include "gui-fixture.h"
#include "gui/base/drop-down-box.h"

namespace {

class DropDownBoxTest : public GuiTest {
protected:
  void SetUp() override {
    GuiTest::SetUp();
    builder = Gtk::Builder::create_from_string(
        "<interface><object class='GtkComboBoxText' id='box'><items>"
        "<item>From the layout</item></items></object></interface>");
    // The builder makes a plain GtkComboBoxText and this call wraps it in a DropDownBox. The
    // pointer is raw, so nothing may use it once TearDown has let the builder go.
    builder->get_widget_derived("box", box);
  }
  void TearDown() override {
    builder.reset();
    GuiTest::TearDown();
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto &item : box->items)
      out.push_back(item.label);
    return out;
  }

  Glib::RefPtr<Gtk::Builder> builder;
  DropDownBox *box = nullptr;
};

TEST_F(DropDownBoxTest, ItemsFromTheLayoutHaveNoIdButShowTheirText) {
  // A row from the layout has a label but no entry in items, so active_id() falls back to none_id
  // even while that row is active.
  EXPECT_TRUE(box->items.empty());
  EXPECT_EQ(box->none_id, -1);
  box->set_active(0);
  EXPECT_EQ(box->active_id(), -1);
  EXPECT_EQ(box->active_label(), "From the layout");
}

TEST_F(DropDownBoxTest, FillStartsAtTheStartIndexAndSelectsNothing) {
  box->set_active(0);
  StdoutCapture out(10);
  // Start index 2 makes the order wrap round, 2, 3, 0, 1, so ids 12 and 13 come before 10 and 11.
  // The layout's row is replaced, which leaves 4 rows and not 5.
  box->fill({10, 11, 12, 13}, {"a", "b", "c", "d"}, -5, 2);
  EXPECT_EQ(out.text(), "Adding item: 12 = \"c\"\nAdding item: 13 = \"d\"\nAdding item: 10 = "
                        "\"a\"\nAdding item: 11 = \"b\"\n");
  EXPECT_EQ(labels(), (std::vector<std::string>{"c", "d", "a", "b"}));
  EXPECT_EQ(box->get_model()->children().size(), 4u);
  EXPECT_EQ(box->get_active_row_number(), -1);
  EXPECT_EQ(box->active_id(), -5);
  EXPECT_EQ(box->active_label(), "");
}

TEST_F(DropDownBoxTest, SelectByIdOrLabel) {
  // Id 2 stands twice: select_id finds the first entry, and the second is reached by its label.
  box->fill_pairs({{1, "one"}, {2, "two"}, {2, "second two"}}, 0);
  EXPECT_TRUE(box->select_id(2));
  EXPECT_EQ(box->active_label(), "two");
  EXPECT_TRUE(box->select_id(0)); // the no-selection id
  EXPECT_EQ(box->get_active_row_number(), -1);
  EXPECT_TRUE(box->select_id(1));
  // Id 1 was active until here, so the -1 below shows that a failed lookup also drops the old
  // selection.
  EXPECT_FALSE(box->select_id(7));
  EXPECT_EQ(box->get_active_row_number(), -1);
  EXPECT_TRUE(box->select_label("second two"));
  EXPECT_EQ(box->active_id(), 2);
  EXPECT_FALSE(box->select_label("three"));
  EXPECT_EQ(box->active_id(), 0);
}

TEST_F(DropDownBoxTest, ClearEmptiesAndTakesTheNewNoSelectionId) {
  box->fill_pairs({{1, "one"}}, 0);
  box->set_active(0);
  box->clear(-1);
  EXPECT_TRUE(box->items.empty());
  EXPECT_EQ(box->get_model()->children().size(), 0u);
  EXPECT_EQ(box->active_id(), -1);
}

} // namespace
