/*
 * Loads real shared libraries through the loader and checks the order of search, the lookup of
 * functions by name and the reason given on failure.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "TestPaths.h"
#include "platform/DynamicLibrary.h"

using platform::DlopenLoader;

namespace {

using AnswerFn = int (*)(int);

TEST(DlopenLoader, LoadsFromTheFirstFolderThatHasTheLibraryAndResolvesByName) {
    QString error;
    // The first folder does not exist, so success shows that a miss moves the search on, and the
    // empty error that the miss is not reported.
    auto lib = DlopenLoader().load(TEST_DYNLIB_FILE, {"/no/such/folder", TEST_DYNLIB_DIR}, error);
    ASSERT_TRUE(lib) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    // The cast must match the function's real signature, as nothing checks it at run time.
    auto answer = reinterpret_cast<AnswerFn>(lib->resolve("standin_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(lib->resolve("standin_missing"), nullptr);
}

TEST(DlopenLoader, FallsBackToTheSystemLibraryPath) {
    QString error;
    auto lib = DlopenLoader().load("libm.so.6", {"/no/such/folder"}, error);
    ASSERT_TRUE(lib) << error.toStdString();
    EXPECT_NE(lib->resolve("cos"), nullptr);
}

TEST(DlopenLoader, SaysWhyALibraryCannotBeLoaded) {
    QString error;
    EXPECT_FALSE(DlopenLoader().load("libNoSuchFlash.so", {TEST_DYNLIB_DIR}, error));
    EXPECT_TRUE(error.contains("libNoSuchFlash.so")) << error.toStdString();

    // A file that is there but is no library: its own reason, not "not found" elsewhere.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile broken(dir.filePath("libBroken.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    // The message must keep the full path of the broken file; a reason from a later search
    // elsewhere would say "No such file" instead.
    EXPECT_FALSE(DlopenLoader().load("libBroken.so", {dir.path()}, error));
    EXPECT_TRUE(error.contains(dir.filePath("libBroken.so"))) << error.toStdString();
    EXPECT_FALSE(error.contains("No such file")) << error.toStdString();
}

}  // namespace
