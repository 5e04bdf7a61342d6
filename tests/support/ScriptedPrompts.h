#pragma once

#include "settings/SettingsPrompts.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace qv::test {

// Answers the settings questions as a test tells it, and records them.
class ScriptedPrompts : public SettingsPrompts
{
public:
    QCoro::Task<bool> confirm(QString message) override
    {
        questions.append(message);
        co_return confirmAnswer;
    }
    QCoro::Task<bool> confirmChanges(QString message, QList<ChannelChanges> changes) override
    {
        changeQuestions.append(message);
        shownChanges.append(changes);
        co_return changesAnswer;
    }
    QCoro::Task<std::optional<QString>> askName(QString prompt) override
    {
        questions.append(prompt);
        std::optional<QString> answer = nameAnswer; // g++ 12 moves a member named in `co_return`
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(FolderUse use, QString suggested) override
    {
        folderUses.append(use);
        suggestedFolders.append(suggested);
        // g++ 12 moves a member named in `co_return`, so a second question would get "".
        std::optional<QString> answer = folderAnswer;
        co_return answer;
    }

    QCoro::Task<std::optional<QString>> chooseSnapshot(QList<SnapshotStore::Snapshot> snapshots) override
    {
        offeredSnapshots = snapshots;
        std::optional<QString> answer;
        if (snapshotAnswer && *snapshotAnswer < snapshots.size())
            answer = snapshots.at(*snapshotAnswer).folder;
        co_return answer;
    }

    bool confirmAnswer = false;
    // The question before a preset load or a restore: Load unless a test says otherwise, so a
    // test of the load itself need not answer it.
    bool changesAnswer = true;
    QStringList changeQuestions;
    QList<QList<ChannelChanges>> shownChanges;
    std::optional<QString> nameAnswer;
    std::optional<QString> folderAnswer;
    QStringList questions;
    QList<FolderUse> folderUses;
    QStringList suggestedFolders;
    std::optional<int> snapshotAnswer; // the row History picks (0: the newest)
    QList<SnapshotStore::Snapshot> offeredSnapshots;
};

} // namespace qv::test
