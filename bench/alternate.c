/* Times commands side by side: round after round, each command runs once,
 * so that whatever else the machine does falls on all of them alike; the
 * order is drawn anew each round, so that no command always follows the
 * same one (a run is slower after a program that loads many libraries).
 * Before each run of a command, its "prepare" command runs untimed.
 *
 *   alternate ROUNDS NAME PREPARE COMMAND [NAME PREPARE COMMAND ...]
 *
 * PREPARE and COMMAND are word lists split on blanks, the program named by
 * its path ("-" for no preparation); one that starts with "sh -c " runs its
 * rest in /bin/sh. Standard output goes to /dev/null. Prints, for each
 * command, the median and the quartiles of its wall time in microseconds,
 * as JSON lines. */
#define _GNU_SOURCE
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static char **words(const char *text)
{
	char *copy = strdup(text), **argv = calloc(strlen(text) + 4, sizeof *argv);
	int n = 0;
	if (strncmp(copy, "sh -c ", 6) == 0) {
		argv[n++] = "/bin/sh";
		argv[n++] = "-c";
		argv[n++] = copy + 6;
		return argv;
	}
	for (char *w = strtok(copy, " "); w != NULL; w = strtok(NULL, " "))
		argv[n++] = w;
	return argv;
}

/* Runs argv with its output to /dev/null; gives its wall time in us. */
static double run(char **argv)
{
	posix_spawn_file_actions_t actions;
	struct timespec start, end;
	pid_t pid;
	int status;

	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
	clock_gettime(CLOCK_MONOTONIC, &start);
	if (posix_spawn(&pid, argv[0], &actions, NULL, argv, environ) != 0) {
		perror(argv[0]);
		exit(1);
	}
	waitpid(pid, &status, 0);
	clock_gettime(CLOCK_MONOTONIC, &end);
	posix_spawn_file_actions_destroy(&actions);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		fprintf(stderr, "%s failed\n", argv[0]);
		exit(1);
	}
	return (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
}

static int by_value(const void *a, const void *b)
{
	double x = *(const double *)a, y = *(const double *)b;
	return (x > y) - (x < y);
}

int main(int argc, char **argv)
{
	if (argc < 5 || (argc - 2) % 3 != 0) {
		fprintf(stderr, "usage: alternate ROUNDS NAME PREPARE COMMAND ...\n");
		return 2;
	}
	int rounds = atoi(argv[1]), count = (argc - 2) / 3;
	double *times = calloc((size_t)rounds * (size_t)count, sizeof *times);
	char ***prepare = calloc((size_t)count, sizeof *prepare);
	char ***command = calloc((size_t)count, sizeof *command);
	for (int c = 0; c < count; c++) {
		prepare[c] = strcmp(argv[3 + 3 * c], "-") == 0 ? NULL : words(argv[3 + 3 * c]);
		command[c] = words(argv[4 + 3 * c]);
	}
	int *order = calloc((size_t)count, sizeof *order);
	unsigned long long state = 0x2545F4914F6CDD1Dull;
	for (int r = -rounds / 10; r < rounds; r++) { /* the first tenth warms up */
		for (int c = 0; c < count; c++)
			order[c] = c;
		for (int c = count - 1; c > 0; c--) {
			/* xorshift64: the same orders in every run of the benchmark */
			state ^= state << 13, state ^= state >> 7, state ^= state << 17;
			int other = (int)(state % (unsigned long long)(c + 1)), kept = order[c];
			order[c] = order[other];
			order[other] = kept;
		}
		for (int i = 0; i < count; i++) {
			int c = order[i];
			if (prepare[c] != NULL)
				run(prepare[c]);
			double t = run(command[c]);
			if (r >= 0)
				times[c * rounds + r] = t;
		}
	}
	for (int c = 0; c < count; c++) {
		double *t = times + c * rounds;
		qsort(t, (size_t)rounds, sizeof *t, by_value);
		printf("{\"name\": \"%s\", \"median\": %.1f, \"q1\": %.1f, \"q3\": %.1f}\n",
		    argv[2 + 3 * c], t[rounds / 2], t[rounds / 4], t[3 * rounds / 4]);
	}
	return 0;
}
