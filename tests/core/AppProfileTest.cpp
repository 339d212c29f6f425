// A settings file named on a command line is the file a person means by that name.
#include <gtest/gtest.h>

#include <string>

#include "app/core/AppProfile.h"

namespace {

TEST(ProfileNameOfFile, ABareNameIsTheFileInTheWorkingFolder) {
  struct Case {
    const char* path;
    const char* profileName;
  };
  const Case cases[] = {
      {"Orvel.ini", ".\\Orvel.ini"},
      {"my settings.ini", ".\\my settings.ini"},
      {".\\Orvel.ini", ".\\Orvel.ini"},
      {"./Orvel.ini", "./Orvel.ini"},
      {"sub\\Orvel.ini", "sub\\Orvel.ini"},
      {"sub/Orvel.ini", "sub/Orvel.ini"},
      {"C:\\songs\\Orvel.ini", "C:\\songs\\Orvel.ini"},
      {"C:Orvel.ini", "C:Orvel.ini"},
      {"/home/user/Orvel.ini", "/home/user/Orvel.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileNameOfFile(c.path), c.profileName) << c.path;
  }
}

}  // namespace
