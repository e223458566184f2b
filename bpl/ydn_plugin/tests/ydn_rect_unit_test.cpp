/*
 * The YDN server end to end (ydn_unit_fixture.h) beside three CAN rectifiers
 * of the simulator, there from the unit's start: every command's INFO length
 * with the rectifiers' share.
 */
#include "ydn_unit_fixture.h"

namespace ydntest {
namespace {

TEST_F(YdnUnitTest, LengthsBesideThreeRectifiers)
{
    ASSERT_NO_FATAL_FAILURE(StartSite({"can-rect@can0:1", "can-rect@can0:2", "can-rect@can0:3"}));
    ASSERT_NO_FATAL_FAILURE(CheckLengths(3));
}

}  // namespace
}  // namespace ydntest
