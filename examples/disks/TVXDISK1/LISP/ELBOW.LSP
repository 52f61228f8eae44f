;;; ELBOW.LSP - TALVEX piping routine
(defun elbow-cte (size)
  ;; centre to end of a long radius elbow: 1.5 times the size
  (* 1.5 size))
