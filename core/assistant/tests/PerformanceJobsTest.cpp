// placeholder
#include <gtest/gtest.h>
namespace performance_jobs_test
{
}
