#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "support/StorageFixture.h"

namespace fyrne {
namespace {

using testing::Level;
using testing::Named;
using testing::Position;
using testing::reportAssertionsToStderr;
using testing::Unregistered;

class ComponentDataTest : public testing::StorageTypesTest {};

TEST_F(ComponentDataTest, CopiesShareOneValueUntilOneDetaches) {
  ComponentData<Position> first(Position{1, 2});
  ComponentData<Position> second = first;
  EXPECT_EQ(first.useCount(), 2);

  second->x = 10;  // written in place: every holder sees it
  EXPECT_EQ(first->x, 10);

  Any* own = second.detach();
  EXPECT_EQ(own, second.data());
  EXPECT_NE(second.data(), first.data());
  EXPECT_EQ(first.useCount(), 1);
  second->x = 20;
  EXPECT_EQ(first->x, 10);
  EXPECT_EQ(second->x, 20);
  EXPECT_EQ(&second->x, &own->tryGet<Position>()->x);
}

TEST_F(ComponentDataTest, TypedAndUntypedFormsShareTheValue) {
  ComponentData<> untyped(Position{3, 4});
  EXPECT_EQ(untyped.type().id, typeInfo<Position>().id);
  EXPECT_EQ(untyped.value(), untyped.data());

  Result<ComponentData<Position>> typed = untyped.get<Position>();
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->data(), untyped.data());
  EXPECT_EQ(untyped.useCount(), 2);
  typed->value()->y = 40;
  EXPECT_EQ(untyped.data()->tryGet<Position>()->y, 40);

  const ComponentData<> back(*typed);
  EXPECT_EQ(back.data(), untyped.data());
  EXPECT_EQ(back.value(), back.data());
}

TEST_F(ComponentDataTest, TypedLookupErrors) {
  ComponentData<> data(Position{});
  Result<ComponentData<Unregistered>> unregistered = data.get<Unregistered>();
  ASSERT_FALSE(unregistered);
  EXPECT_EQ(unregistered.error().message(), "Invalid type");

  Result<ComponentData<Named>> other = data.get<Named>();
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message(), "Component type mismatch");
  EXPECT_EQ(data.useCount(), 1);

  // The registration test comes first, so a moved-from object answers it too.
  ComponentData<> moved = std::move(data);
  EXPECT_EQ(data.get<Unregistered>().error().message(), "Invalid type");  // NOLINT(bugprone-use-after-move)
}

TEST_F(ComponentDataTest, AbsentOptionalGivesNullTypedValue) {
  ComponentData<> data(Any(std::optional<Position>{}));
  Result<ComponentData<Position>> typed = data.get<Position>();
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->value(), nullptr);
}

TEST_F(ComponentDataTest, BuildingFromAValueRunsTheFieldConstraints) {
  EXPECT_EQ(ComponentData<Level>(Level{9}).value()->value, 4);
  EXPECT_EQ(ComponentData<>(Level{-3}).data()->tryGet<Level>()->value, 1);
  EXPECT_EQ(ComponentData<>(Any(Level{7})).data()->tryGet<Level>()->value, 4);

  // detach copies as it is: no constraint runs there.
  ComponentData<Level> level(Level{2});
  level->value = 9;
  level.detach();
  EXPECT_EQ(level->value, 9);
  level.notifyChanged();
  EXPECT_EQ(level->value, 4);
}

TEST_F(ComponentDataTest, AssignmentSharesAndSelfAssignmentChangesNothing) {
  ComponentData<Position> a(Position{1, 1});
  ComponentData<Position> b(Position{2, 2});
  b = a;
  EXPECT_EQ(b.data(), a.data());
  EXPECT_EQ(a.useCount(), 2);
  auto& alias = a;
  a = alias;
  EXPECT_EQ(a.useCount(), 2);
  EXPECT_EQ(a->x, 1);

  ComponentData<Position> moved = std::move(b);
  EXPECT_EQ(a.useCount(), 2);
  b = moved;  // a moved-from object may be assigned to
  EXPECT_EQ(b.data(), a.data());
}

class ComponentDataDeathTest : public testing::StorageTypesTest {};

TEST_F(ComponentDataDeathTest, UsingAMovedFromValueIsAnAssertion) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        ComponentData<Position> data(Position{});
        ComponentData<Position> other = std::move(data);
        (void)data.type();  // NOLINT(bugprone-use-after-move)
      },
      ::testing::ExitedWithCode(1), "Assertion \"m_data != nullptr\" failed in ComponentData.h");
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        ComponentData<> data(Position{});
        ComponentData<> other = std::move(data);
        ComponentData<> copy(data);  // NOLINT(bugprone-use-after-move)
      },
      ::testing::ExitedWithCode(1), "use of a moved-from ComponentData");
}

}  // namespace
}  // namespace fyrne
