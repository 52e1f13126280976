# The median of a list of numbers separated by blanks, -1 for an empty one;
# the benchmark scripts put it before their own awk programs.
function median(list,   n, a, i, j, x) {
  if (list == "") return -1
  n = split(list, a, " ")
  for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
# The largest of such a list, -1 for an empty one: the best of several rounds.
function best(list,   n, a, i, x) {
  if (list == "") return -1
  n = split(list, a, " ")
  x = a[1] + 0
  for (i = 2; i <= n; i++) if (a[i] + 0 > x) x = a[i] + 0
  return x
}
