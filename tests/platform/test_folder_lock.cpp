// The lock on a work folder: one holder at a time, in this process or
// another, and free again once the holder ends however it ends.
#include "platform/FolderLock.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::FolderLock;

TEST(FolderLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("velmor.lock"));
    FolderLock first;
    FolderLock second;
    ASSERT_EQ(first.Acquire(file), FolderLock::Result::Locked);
    EXPECT_TRUE(first.Held());
    EXPECT_EQ(second.Acquire(file), FolderLock::Result::InUse);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.Acquire(file), FolderLock::Result::Locked);
}

TEST(FolderLock, AHolderThatIsKilledLetsGo)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("velmor.lock"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock held;
        const char answer = held.Acquire(file) == FolderLock::Result::Locked ? 'L' : 'x';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'L');
    FolderLock mine;
    EXPECT_EQ(mine.Acquire(file), FolderLock::Result::InUse);

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.Acquire(file), FolderLock::Result::Locked);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
