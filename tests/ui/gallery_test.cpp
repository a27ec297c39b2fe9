#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "widgets/Gallery.h"

namespace {

// The mouse events of a user's double-click as the viewport of a list receives them: press,
// release, double-click, release.
void userDoubleClick(QWidget* target, const QPoint& pos) {
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, pos);
}

QPoint itemCentre(GalleryGroup* group, int index) {
    return group->list()->visualItemRect(group->list()->item(index)).center();
}

void fill(GalleryGroup* group, int count) {
    for (int i = 0; i < count; ++i)
        group->addItem(QStringLiteral("rec%1.mp3").arg(i), QStringLiteral("/music"), 11, 100 + i);
}

// How a group comes into its gallery.
enum class Joined {
    // Created with the gallery as its parent, as the window's generated layout code does.
    ConstructedAsChild,
    // Created on its own and put into the gallery's layout later.
    AddedToLayout,
};

void PrintTo(Joined how, std::ostream* os) {
    *os << (how == Joined::ConstructedAsChild ? "constructed as child" : "added to layout");
}

// A gallery as the window has it: a gallery whose layout holds groups of record items, shown on
// the offscreen platform so that the lists have their real geometry.
struct GalleryFixture {
    std::unique_ptr<GalleryControl> gallery = std::make_unique<GalleryControl>();
    QList<GalleryGroup*> groups;

    GalleryFixture(Joined how, const QList<int>& itemCounts) {
        auto* layout = new QVBoxLayout(gallery.get());
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < itemCounts.size(); ++i) {
            auto* group = how == Joined::ConstructedAsChild ? new GalleryGroup(gallery.get())
                                                            : new GalleryGroup();
            group->setCaption(QStringLiteral("Group %1").arg(i));
            fill(group, itemCounts[i]);
            layout->addWidget(group);
            groups.append(group);
        }
        gallery->resize(320, 300 * std::max<qsizetype>(1, itemCounts.size()));
        gallery->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(gallery.get()));
    }
};

class GalleryDoubleClick : public ::testing::TestWithParam<Joined> {};

// A double-click on an item checks it, whatever was checked before, and fires the gallery's
// double-click once; the group says which item it was.
TEST_P(GalleryDoubleClick, OnAnItemChecksItAndFiresOnce) {
    GalleryFixture f(GetParam(), {4});
    GalleryGroup* group = f.groups[0];
    QSignalSpy fired(f.gallery.get(), &GalleryControl::doubleClicked);
    QSignalSpy itemFired(group, &GalleryGroup::itemDoubleClicked);
    struct Step {
        int checkedBefore;
        int clicked;
    };
    for (const Step step : {Step{-1, 1}, Step{1, 3}, Step{3, 0}, Step{2, 2}}) {
        SCOPED_TRACE("checked " + std::to_string(step.checkedBefore) + ", double-clicked " +
                     std::to_string(step.clicked));
        group->setCheckedIndex(step.checkedBefore);
        fired.clear();
        itemFired.clear();
        userDoubleClick(group->list()->viewport(), itemCentre(group, step.clicked));
        EXPECT_EQ(fired.count(), 1);
        ASSERT_EQ(itemFired.count(), 1);
        EXPECT_EQ(itemFired.first().first().toInt(), step.clicked);
        EXPECT_EQ(group->checkedIndex(), step.clicked);
        EXPECT_EQ(f.gallery->checkedGroup(), group);
    }
}

// The window's handler previews the checked item when the gallery fires; a double-click beside
// the items must not preview whatever was checked before, so it fires nothing.
TEST_P(GalleryDoubleClick, OnTheEmptyPartOfTheListFiresNothing) {
    GalleryFixture f(GetParam(), {2});
    GalleryGroup* group = f.groups[0];
    QWidget* viewport = group->list()->viewport();
    const QRect last = group->list()->visualItemRect(group->list()->item(1));
    const QPoint empty(last.center().x(), last.bottom() + 40);
    ASSERT_TRUE(viewport->rect().contains(empty));
    ASSERT_FALSE(group->list()->indexAt(empty).isValid());

    QSignalSpy fired(f.gallery.get(), &GalleryControl::doubleClicked);
    QSignalSpy itemFired(group, &GalleryGroup::itemDoubleClicked);
    for (const int checkedBefore : {-1, 0}) {
        SCOPED_TRACE("checked before: " + std::to_string(checkedBefore));
        group->setCheckedIndex(checkedBefore);
        userDoubleClick(viewport, empty);
        EXPECT_EQ(fired.count(), 0);
        EXPECT_EQ(itemFired.count(), 0);
    }
    // The same list still answers a double-click on an item afterwards.
    userDoubleClick(viewport, itemCentre(group, 1));
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(group->checkedIndex(), 1);
}

// Two clicks on different items are two clicks, not a double-click on the second item.
TEST_P(GalleryDoubleClick, ClicksOnTwoDifferentItemsAreNoDoubleClick) {
    GalleryFixture f(GetParam(), {3});
    GalleryGroup* group = f.groups[0];
    QWidget* viewport = group->list()->viewport();
    QSignalSpy fired(f.gallery.get(), &GalleryControl::doubleClicked);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, itemCentre(group, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, itemCentre(group, 0));
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, itemCentre(group, 2));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, itemCentre(group, 2));
    EXPECT_EQ(fired.count(), 0);
    EXPECT_EQ(group->checkedIndex(), 2) << "the second click still checks its item";
}

// With several groups, the double-clicked item becomes the gallery's only checked item, so the
// window previews that one and not an item checked earlier in another group.
TEST_P(GalleryDoubleClick, InASecondGroupUnchecksTheOtherGroups) {
    GalleryFixture f(GetParam(), {3, 3});
    QSignalSpy fired(f.gallery.get(), &GalleryControl::doubleClicked);
    f.groups[0]->setCheckedIndex(2);
    userDoubleClick(f.groups[1]->list()->viewport(), itemCentre(f.groups[1], 1));
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(f.groups[0]->checkedIndex(), -1);
    EXPECT_EQ(f.groups[1]->checkedIndex(), 1);
    EXPECT_EQ(f.gallery->checkedGroup(), f.groups[1]);
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryDoubleClick,
                         ::testing::Values(Joined::ConstructedAsChild, Joined::AddedToLayout),
                         [](const ::testing::TestParamInfo<Joined>& info) {
                             return info.param == Joined::ConstructedAsChild
                                        ? std::string("ConstructedAsChild")
                                        : std::string("AddedToLayout");
                         });

// A group moved into another gallery speaks for that gallery only.
TEST(Gallery, AGroupMovedToAnotherGalleryFiresThatGalleryOnly) {
    GalleryFixture first(Joined::ConstructedAsChild, {3});
    GalleryFixture second(Joined::ConstructedAsChild, {});
    GalleryGroup* group = first.groups[0];
    second.gallery->layout()->addWidget(group);  // reparents the group
    group->show();
    ASSERT_EQ(group->parentWidget(), second.gallery.get());
    second.gallery->layout()->activate();
    QSignalSpy firstFired(first.gallery.get(), &GalleryControl::doubleClicked);
    QSignalSpy secondFired(second.gallery.get(), &GalleryControl::doubleClicked);
    userDoubleClick(group->list()->viewport(), itemCentre(group, 2));
    EXPECT_EQ(firstFired.count(), 0);
    EXPECT_EQ(secondFired.count(), 1);
    EXPECT_EQ(second.gallery->checkedGroup(), group);
}

// Galleries whose groups are title strips (no items shown) fire on a double-click on the caption,
// and so does the caption of a group with items.
TEST(Gallery, DoubleClickOnACaptionFires) {
    for (const bool itemsVisible : {false, true}) {
        SCOPED_TRACE(itemsVisible ? "group with items" : "title strip");
        GalleryFixture f(Joined::ConstructedAsChild, {itemsVisible ? 2 : 0});
        f.groups[0]->setItemsVisible(itemsVisible);
        auto* caption = f.groups[0]->findChild<QLabel*>(QStringLiteral("groupCaption"));
        ASSERT_NE(caption, nullptr);
        QSignalSpy fired(f.gallery.get(), &GalleryControl::doubleClicked);
        userDoubleClick(caption, caption->rect().center());
        EXPECT_EQ(fired.count(), 1);
    }
}

// The right-click menu belongs to the whole gallery: a menu request on an item reaches the
// gallery with the position in the gallery's coordinates.
TEST(Gallery, ContextMenuOnAnItemIsTheGallerys) {
    GalleryFixture f(Joined::ConstructedAsChild, {3});
    GalleryGroup* group = f.groups[0];
    QWidget* viewport = group->list()->viewport();
    QSignalSpy requested(f.gallery.get(), &QWidget::customContextMenuRequested);
    const QPoint pos = itemCentre(group, 1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QCoreApplication::sendEvent(viewport, &event);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.first().first().toPoint(), viewport->mapTo(f.gallery.get(), pos));
}

}  // namespace
