/*
 * The scripts that come inside an update package ("update.sh",
 * "bsp_update.sh") and the bank's revert script: each runs, only after the
 * package check, through the board's confined runner (BRD_PopenScriptArgv)
 * with an argument vector, never as shell text. A package script's verdict
 * is its output: success when a line begins with "OK" in any case, whatever
 * its exit status; the exit status is handed out beside it for the callers
 * that read it (the tester's update).
 *
 * The unit's own update runs one script at a time in a task of its own
 * ("BspScritpTask", "ExeScritpTask"): the script path and argument are
 * written into process-wide buffers before the task is made, and the task
 * leaves its verdict in a process-wide state that the update's timer polls.
 */
#ifndef UPDATE_SCRIPT_H
#define UPDATE_SCRIPT_H

#include <stdio.h>

#include "qta_types.h"

#define SCRIPT_PATH_CAP        128u    /* a script path with its terminator */
#define SCRIPT_ARG_CAP         96u     /* an argument with its terminator */
#define SCRIPT_COMMAND_MAX     120u    /* path and argument together */
#define SCRIPT_LINE_MAX        128u    /* one output line as read and logged */
#define SCRIPT_TASK_PRIORITY   15u
#define SCRIPT_TASK_STACK      0x40000u

#define SCRIPT_STATE_OK        0u
#define SCRIPT_STATE_FAILED    1u
#define SCRIPT_STATE_RUNNING   2u

/* Runs a package script with its one argument (both board paths): mode 0700
 * first, then the script with its output logged line by line ("begin",
 * "** <line>", "end"). 0 when a line of its output begins with "OK" in any
 * case, else 1 (also when the two are empty or together longer than 120
 * characters, the mode cannot be set or the script cannot run: nothing ran
 * then). *pi32Exit (may be null) gets the script's exit status, -1 when it
 * did not run or did not end by itself. */
u16 RunUpdateScript(const char *pszPath, const char *pszArg, i32 *pi32Exit);

/* The same for a package that names its files relative to its own folder
 * (the tester's packages): the script starts in the board folder pszFolder
 * and takes no argument when pszArg is null or empty. */
u16 RunUpdateScriptIn(const char *pszFolder, const char *pszPath, const char *pszArg, i32 *pi32Exit);

/* Runs a script of the running bank without argument, its output logged the
 * same way; its exit status (-1 when it did not run). */
i32 RunBankScript(const char *pszPath);

/* Reads a script's output to its end, each line logged as "** <line>" between "begin" and "end";
 * true when a line (not the rest of one longer than a read) begins with "OK" in any case. */
bool UpdateScript_ReadOutput(FILE *pFile);

/* Starts the one script task: copies path (< 128) and argument (< 96), sets
 * the state to running and makes the task; 0, or 1 (too long, or no task:
 * the state is failed then). */
u16 UpdateScript_StartTask(const char *pszTaskName, const char *pszPath, const char *pszArg);
/* The state the last script task left (SCRIPT_STATE_*). */
u8 UpdateScript_State(void);

#endif
