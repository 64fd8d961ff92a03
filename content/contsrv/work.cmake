# Sources of the work client: appended to the library's lists by the folder above.
